// Running out of memory anywhere in a read, the reader or the steps after it
// (the close-contact check, typing, rings, bonds): the read is refused with
// a message and the store is left as it was. The allocations of the read
// are made to fail one at a time.
#include "formats/hub_fixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// When armed, the allocation that brings the count to zero fails, once.
std::atomic<long> failAt{0};
std::atomic<bool> failed{false};

}  // namespace

void* operator new(std::size_t n)
{
    if (failAt.load(std::memory_order_relaxed) > 0 &&
        failAt.fetch_sub(1, std::memory_order_relaxed) == 1) {
        failed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(ReadMemory, EachFailedAllocationRefusesTheReadAndKeepsTheStore)
{
    // A pdb and an sdf of a ring molecule: typing, rings and bonds all run.
    const std::pair<const char*, int> files[] = {
        {"obabel_paracetamol.sdf", ftype::SDF},
        {"hostile/pdb_conect_repeated_triple_C_H.pdb", ftype::PDB},
    };
    for (const auto& [file, type] : files) {
        RecordingPrompt prompts;
        Hub h;
        ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF));
        h.hub->set_append(true);
        const int had = h.atom->get_natom();
        const std::string formula = h.formula();
        int refused = 0, outsideReader = 0, k = 1;
        for (;; ++k) {
            prompts.asked.clear();
            const QString path = QString::fromStdString(Hub::data(file));
            h.hub->set_read_file(QFileInfo(path).fileName(), path, type);
            failed = false;
            failAt = k;
            const bool ok = h.hub->readfile(1);
            failAt = 0;
            if (!failed) {
                ASSERT_TRUE(ok) << file << ": the read with no failure";
                break;
            }
            if (ok) {
                // The failure fell where it could be done without (a cache).
                EXPECT_GT(h.atom->get_natom(), had) << file << " allocation " << k;
                EXPECT_TRUE(h.consistent()) << file << " allocation " << k;
                h.clear();
                ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF));
                continue;
            }
            ++refused;
            EXPECT_EQ(h.atom->get_natom(), had) << file << " allocation " << k;
            EXPECT_EQ(h.formula(), formula) << file << " allocation " << k;
            EXPECT_TRUE(h.consistent()) << file << " allocation " << k;
            ASSERT_FALSE(prompts.asked.empty()) << file << " allocation " << k;
            const std::string said = prompts.asked.back().text.toStdString();
            EXPECT_NE(said.find("memory"), std::string::npos) << said;
            outsideReader += said.find("take in the structure") != std::string::npos;
        }
        EXPECT_GT(refused, 0) << file;
        EXPECT_GT(outsideReader, 0) << file << ": no failure fell outside the reader";
        EXPECT_GT(h.atom->get_natom(), had) << file;
    }
}

}  // namespace
