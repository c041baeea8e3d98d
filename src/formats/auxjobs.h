#pragma once
// The jobs of a MOPAC AUX file, one structure each, found line by line.
// MOPAC 22 heads a job with an "Input data" block only now and then: in a
// file of several jobs a job may begin with its "Final SCF results" alone,
// inside the section of the job before (and then gives no title).

#include <cstddef>
#include <string>
#include <vector>

class AuxJobs {
public:
    struct Structure {
        size_t begin = 0, end = 0;  // line numbers (from 0), end one past the last
        std::string title;          // the text after TITLE=, quotes kept; empty: none given
        bool headed = false;        // begins with an "Input data" block
        size_t scf = 0;             // line of its "Final SCF results" (end when none)
    };

    // Takes line number `n` (from 0, in order).
    void take(const std::string& line, size_t n);
    // Ends the last job at line number `n` (the count of lines taken).
    void finish(size_t n);
    const std::vector<Structure>& structures() const { return found; }

private:
    struct Job {
        size_t begin = 0;
        bool open = false, scf = false, headed = false;
        size_t scfLine = 0;
        std::string title;
    };
    void close(size_t n);

    Job job;
    bool titleNext = false;
    std::vector<Structure> found;
};

// The titles of the jobs of the MOPAC input beside an AUX file (its name
// with .mop, .dat or .inp for the extension) that write to the AUX file
// (keyword AUX), in input order: one per AUX job. Empty when there is no
// such input.
std::vector<std::string> aux_input_titles(const std::string& auxPath);
