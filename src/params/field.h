#pragma once
// Force-field settings (placeholder until the settings record is complete).

#include <string>

class ForceField {
public:
    ForceField() = default;
    int get_type() const { return type; }
    void set_field_type(int id) { type = id; }
    void set_field(int id) { type = id; }

private:
    int type = 1;
};
