#pragma once
// The conformational search (placeholder: only what the file hub calls).

class Finfo;

class Ctkf {
public:
    void set_file_info(Finfo* f) { finfo = f; }
    int get_nfound() const { return nfound; }
    double get_ecurrent() const { return ecurrent; }
    Finfo* finfo = nullptr;
    int nfound = 0;
    double ecurrent = 0.0;
};
