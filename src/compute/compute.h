#pragma once
// The calculation driver (placeholder: only what the file hub calls).

class Finfo;

class Compute {
public:
    void set_file_info(Finfo* f) { finfo = f; }
    Finfo* finfo = nullptr;
};
