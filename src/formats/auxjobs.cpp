// Jobs and structures of a MOPAC AUX file.
#include "formats/auxjobs.h"

#include <fstream>
#include <sstream>

namespace {

bool has(const std::string& s, const char* text) { return s.find(text) != std::string::npos; }

std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;)
        w.push_back(t);
    return w;
}

// Matches the bare word or the word followed at once by "=" or "(", so "AUX" and "AUX(" with its
// options count but a longer word that merely begins with AUX does not.
bool has_word(const std::vector<std::string>& words, const std::string& word)
{
    for (const std::string& w : words)
        if (w == word || w.compare(0, word.size() + 1, word + "=") == 0 ||
            w.compare(0, word.size() + 1, word + "(") == 0)
            return true;
    return false;
}

}  // namespace

// Both take() and finish() end a job through here. With no job open it does nothing, so the first
// heading of a file adds no empty structure. A job without results gets n for its scf line, the
// same as its end.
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
    // A job just opened by its results line passes here too, so its scfLine equals its begin.
    if (has(line, "Final SCF results") && !job.scf) {
        job.scf = true;
        job.scfLine = n;
    }
    if (job.scf)
        return;
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return;
    // The line holds an "=", so a non-blank character is found and compare() gets a valid start.
    const size_t key = line.find_first_not_of(' ');
    if (line.compare(key, 6, "TITLE=") == 0) {
        job.title = line.substr(eq + 1);
        // Two characters or fewer can be no more than a pair of quotes, while even a one-letter
        // title in quotes has three.
        titleNext = job.title.size() <= 2;
    }
}

// Needed after the last line: a job enters the list only when it is closed.
void AuxJobs::finish(size_t n) { close(n); }

std::vector<std::string> aux_input_titles(const std::string& auxPath)
{
    const size_t dot = auxPath.find_last_of('.');
    const size_t slash = auxPath.find_last_of("/\\");
    // A dot before the last slash belongs to a folder name: "run.1/job" has no extension and is
    // kept whole.
    const std::string stem =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? auxPath
                                                                                : auxPath.substr(0, dot);
    std::vector<std::string> lines;
    for (const char* ext : {".mop", ".dat", ".inp"}) {
        std::ifstream in(stem + ext);
        if (!in)
            continue;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            lines.push_back(l);
        }
        break;
    }
    // A job: its keyword lines (one more after a "+" or "&" word), the
    // title, a comment line unless "&" joined the keywords, and then,
    // unless it takes the geometry before (OLDGEO), the atom lines up to a
    // blank line.
    std::vector<std::string> titles;
    size_t pos = 0;
    while (pos < lines.size()) {
        std::vector<std::string> keywords = words_of(lines[pos]);
        if (keywords.empty()) {
            ++pos;
            continue;
        }
        size_t next = pos + 1;
        bool amp = false;
        // Only the line read last decides whether another follows, so the chain stops at the first
        // line without a joining word. On leaving, next is the title line.
        for (std::vector<std::string> w = keywords;
             (has_word(w, "+") || has_word(w, "&")) && next < lines.size(); ++next) {
            amp = amp || has_word(w, "&");
            w = words_of(lines[next]);
            keywords.insert(keywords.end(), w.begin(), w.end());
        }
        if (next >= lines.size())
            break;
        if (has_word(keywords, "AUX"))
            titles.push_back(lines[next]);
        next += amp ? 1 : 2;
        if (!has_word(keywords, "OLDGEO")) {
            while (next < lines.size() && !words_of(lines[next]).empty())
                ++next;
            ++next;
        }
        pos = next;
    }
    for (std::string& t : titles) {
        const size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
        // A blank title stays in the list as an empty string, which keeps the titles in step with
        // the AUX jobs.
        t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    }
    return titles;
}
