#pragma once
// The live rows of the eight parameter tables as a payload of a parameter
// image (params/paramimage.h): what reading one file from empty tables gave.

class Parameters;
namespace paramimage {
class Writer;
class Reader;
}  // namespace paramimage

struct ParamImageTables {
    // Appends every live row of every table.
    static void write(const Parameters& p, paramimage::Writer& out);
    // Replaces every live table with the rows of the payload; false, with
    // every live table empty, when the payload does not hold them whole.
    static bool read(Parameters& p, paramimage::Reader& in);
};
