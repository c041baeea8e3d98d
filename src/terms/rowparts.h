#pragma once
// The rows of a pair scan over every pair (i, j > i) in a fixed number of
// parts of about equal pair counts, for spreading the scan over threads. The
// parts depend on the atom count alone, and each part keeps sums of its own
// that are added up in the order of the parts, so the result is the same to
// the last bit however many threads there are.

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace rowparts {

// Parts of a scan over n atoms: one (no partition) below 4,096 atoms, then
// one per 1,024 atoms up to 16.
inline int parts_for(int n) { return n < 4096 ? 1 : std::min(16, n / 1024); }

// The first row of each part and, last, n - 1: part c takes rows
// bounds[c] .. bounds[c + 1] - 1, row i holding n - 1 - i pairs.
inline std::vector<int> bounds(int n, int parts)
{
    std::vector<int> b(static_cast<std::size_t>(parts) + 1, 0);
    const long long rows = std::max(0, n - 1);
    const long long total = rows * (rows + 1) / 2;
    long long done = 0;
    int i = 0;
    for (int c = 1; c < parts; ++c) {
        const long long want = total * c / parts;
        while (i < rows && done < want) {
            done += n - 1 - i;
            ++i;
        }
        b[static_cast<std::size_t>(c)] = i;
    }
    b[static_cast<std::size_t>(parts)] = static_cast<int>(rows);
    return b;
}

// The threads a scan may use: the CPUs the process may run on (its affinity
// mask), no more than the whole CPUs of its control groups' quota, and no
// more than the ZINTARY_THREADS environment setting when that is a positive
// number. At least one.
int usable_threads();
// The positive thread count a ZINTARY_THREADS value gives, 0 for none or a
// value that is not a positive whole number.
int thread_limit_from(const char* setting);
// The whole CPUs, rounded up, of a control group's CPU quota given as its
// quota and period ("max" or a negative quota for none, as cgroup v2's
// cpu.max and v1's cfs_quota_us write them); 0 for no quota.
int quota_cpus(const std::string& quota, const std::string& period);

// Runs job(c) once for every part c on up to `threads` threads (0: as many
// as usable_threads() gives). Each thread takes the next part not yet taken,
// so a thread slowed by other work on its CPU takes fewer parts; what a part
// computes does not depend on the thread that runs it.
inline void run(int parts, int threads, const std::function<void(int)>& job)
{
    int t = threads > 0 ? threads : (parts > 1 ? usable_threads() : 1);
    t = std::max(1, std::min(t, parts));
    std::atomic<int> next{0};
    auto share = [&] {
        for (int c = next++; c < parts; c = next++)
            job(c);
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(t) - 1);
    for (int k = 1; k < t; ++k)
        pool.emplace_back(share);
    share();
    for (std::thread& th : pool)
        th.join();
}

// Scratch of the parts of one scan: for each part `arrays` arrays of n
// doubles, all zero at the start.
class PartArrays {
public:
    PartArrays(int parts, int arrays, std::size_t n)
        : n_(n), arrays_(arrays),
          store_(static_cast<std::size_t>(parts) * static_cast<std::size_t>(arrays) * n, 0.0)
    {
    }
    double* get(int part, int k)
    {
        return store_.data() +
               (static_cast<std::size_t>(part) * static_cast<std::size_t>(arrays_) +
                static_cast<std::size_t>(k)) *
                   n_;
    }
    // Adds array k of part c to `into`.
    void add_into(int part, int k, double* into)
    {
        const double* a = get(part, k);
        for (std::size_t i = 0; i < n_; ++i)
            into[i] += a[i];
    }

private:
    std::size_t n_;
    int arrays_;
    std::vector<double> store_;
};

// The one loop of every split scan over the rows 0 .. n-2 of n atoms: the
// rows cut into `parts` (parts_for), part c given to job(c, first row, end
// row) on up to `threads` threads, then merge(c) for every part in the order
// of the parts on the calling thread.
template <class Job, class Merge>
void scan(int n, int parts, int threads, Job&& job, Merge&& merge)
{
    const std::vector<int> b = bounds(n, parts);
    run(parts, threads, [&](int c) {
        job(c, b[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(c) + 1]);
    });
    for (int c = 0; c < parts; ++c)
        merge(c);
}

}  // namespace rowparts
