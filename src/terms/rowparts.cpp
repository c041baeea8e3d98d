#include "rowparts.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace rowparts {

namespace {

// The CPUs this process may run on (its affinity mask), or 0 when the system
// does not say.
int affinity_cpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 0;
    return CPU_COUNT(&set);
}

std::string first_line(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (in)
        std::getline(in, line);
    return line;
}

// The tightest CPU quota of the control groups this process belongs to
// (cgroup v2 cpu.max along the path to the root, or the v1 CFS quota), 0
// when there is none.
int cgroup_cpus()
{
    int best = 0;
    auto take = [&best](int c) {
        if (c > 0 && (best == 0 || c < best))
            best = c;
    };
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        // "hierarchy-id:controllers:path"
        const std::size_t a = line.find(':');
        const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        const std::string controllers = line.substr(a + 1, b - a - 1);
        std::string path = line.substr(b + 1);
        if (controllers.empty()) {
            // v2: every level from the process's group up to the root
            for (;;) {
                std::istringstream max(first_line("/sys/fs/cgroup" + path + "/cpu.max"));
                std::string quota, period;
                max >> quota >> period;
                take(quota_cpus(quota, period));
                if (path.empty() || path == "/")
                    break;
                const std::size_t cut = path.rfind('/');
                path = cut == 0 || cut == std::string::npos ? std::string("/") : path.substr(0, cut);
            }
        } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
            for (const char* root : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
                const std::string dir = std::string(root) + path;
                const std::string quota = first_line(dir + "/cpu.cfs_quota_us");
                if (quota.empty())
                    continue;
                if (quota[0] != '-')
                    take(quota_cpus(quota, first_line(dir + "/cpu.cfs_period_us")));
                break;
            }
        }
    }
    return best;
}

}  // namespace

int quota_cpus(const std::string& quota, const std::string& period)
{
    if (quota.empty() || quota == "max" || period.empty())
        return 0;
    char* end = nullptr;
    errno = 0;
    const double q = std::strtod(quota.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(q > 0))
        return 0;
    const double p = std::strtod(period.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(p > 0))
        return 0;
    const double cpus = std::ceil(q / p);
    return cpus >= INT_MAX ? 0 : std::max(1, static_cast<int>(cpus));
}

int thread_limit_from(const char* setting)
{
    if (setting == nullptr || *setting == '\0')
        return 0;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(setting, &end, 10);
    if (errno != 0 || *end != '\0' || v < 1)
        return 0;
    return static_cast<int>(std::min<long>(v, 1024));
}

int usable_threads()
{
    // The control groups' quota is read once: it is set from outside and
    // reading it costs some file opens, while the affinity mask is one call.
    static const int quota = cgroup_cpus();
    int n = affinity_cpus();
    if (n <= 0)
        n = static_cast<int>(std::thread::hardware_concurrency());
    if (quota > 0)
        n = n > 0 ? std::min(n, quota) : quota;
    const int limit = thread_limit_from(std::getenv("ZINTARY_THREADS"));
    if (limit > 0)
        n = n > 0 ? std::min(n, limit) : limit;
    return std::max(1, n);
}

}  // namespace rowparts
