// Jobs and structures of a MOPAC AUX file.
#include "formats/auxjobs.h"

namespace {

bool has(const std::string& s, const char* text) { return s.find(text) != std::string::npos; }

}  // namespace

void AuxJobs::close(size_t n)
{
    if (!job.open)
        return;
    found.push_back({job.begin, n, job.title, job.headed, job.scf ? job.scfLine : n});
    job = Job();
}

void AuxJobs::take(const std::string& line, size_t n)
{
    if (titleNext) {
        // A title too long for its line follows on the next one.
        titleNext = false;
        const size_t eq = line.find('=');
        job.title = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        return;
    }
    if (has(line, "Input data") || (has(line, "Final SCF results") && (!job.open || job.scf))) {
        close(n);
        job.open = true;
        job.begin = n;
        job.headed = has(line, "Input data");
    }
    if (!job.open)
        return;
    if (has(line, "Final SCF results") && !job.scf) {
        job.scf = true;
        job.scfLine = n;
    }
    if (job.scf)
        return;
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return;
    const size_t key = line.find_first_not_of(' ');
    if (line.compare(key, 6, "TITLE=") == 0) {
        job.title = line.substr(eq + 1);
        titleNext = job.title.size() <= 2;
    }
}

void AuxJobs::finish(size_t n) { close(n); }
