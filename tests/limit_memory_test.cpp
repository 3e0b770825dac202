// The limits backed by real memory: each checked copy, move and fill with dmax at its limit, over a
// destination of exactly 256 MiB that has an inaccessible page right below and right above
// it, so that any access outside the destination faults and ends the test.

#include "widths.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kLimitBytes = size_t{256} << 20;

// `bytes` readable and writable bytes (a multiple of the page size) between two PROT_NONE
// guard pages.
class GuardedRegion {
public:
    explicit GuardedRegion(size_t bytes)
        : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))), total_(bytes + 2 * page_)
    {
        void *p = mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        base_ = static_cast<uint8_t *>(p);
        if (bytes % page_ != 0 || mprotect(base_ + page_, bytes, PROT_READ | PROT_WRITE) != 0) {
            munmap(base_, total_);
            base_ = nullptr;
        }
    }
    ~GuardedRegion()
    {
        if (base_ != nullptr)
            munmap(base_, total_);
    }
    GuardedRegion(const GuardedRegion &) = delete;
    GuardedRegion &operator=(const GuardedRegion &) = delete;

    // The first byte after the lower guard page, or null if the mapping failed.
    uint8_t *data() const { return base_ != nullptr ? base_ + page_ : nullptr; }

private:
    size_t page_;
    size_t total_;
    uint8_t *base_ = nullptr;
};

bool all_zero(const uint8_t *p, size_t bytes)
{
    static const uint8_t zeros[4096] = {};
    for (size_t i = 0; i < bytes; i += sizeof zeros)
        if (memcmp(p + i, zeros, sizeof zeros) != 0)
            return false;
    return true;
}

std::vector<std::pair<std::string, errno_t>> calls;

void recording_handler(const char *msg, void *, errno_t error)
{
    calls.emplace_back(msg, error);
}

template <typename W>
class LimitInRealMemory : public ::testing::Test {
protected:
    void SetUp() override { previous_ = set_mem_constraint_handler_s(recording_handler); }
    void TearDown() override { set_mem_constraint_handler_s(previous_); }

private:
    constraint_handler_t previous_ = nullptr;
};

TYPED_TEST_SUITE(LimitInRealMemory, CheckedCopiesAndMoves, NamedType);

TYPED_TEST(LimitInRealMemory, FullCopyAndFullClearStayWithinTheDestination)
{
    using Elem = typename TypeParam::Elem;
    constexpr rsize_t n = TypeParam::limit;
    static_assert(n * sizeof(Elem) == kLimitBytes);

    GuardedRegion dest_region(kLimitBytes), src_region(kLimitBytes);
    ASSERT_NE(dest_region.data(), nullptr);
    ASSERT_NE(src_region.data(), nullptr);
    // A source without a short period and without a zero byte, and a zero destination.
    for (size_t i = 0; i < kLimitBytes; i += 8) {
        uint64_t v = (i / 8 + 1) * 0x9E3779B97F4A7C15u;
        v = (v ^ (v >> 29)) | 0x0101010101010101u;
        memcpy(src_region.data() + i, &v, sizeof v);
    }
    memset(dest_region.data(), 0, kLimitBytes);
    Elem *dest = reinterpret_cast<Elem *>(dest_region.data());
    const Elem *src = reinterpret_cast<const Elem *>(src_region.data());

    calls.clear();
    EXPECT_EQ(TypeParam::copy(dest, n, src, n), MEM_OK) << "the full limit is copied";
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(memcmp(dest, src, kLimitBytes), 0);

    // A rule broken after the capacity checks clears all dmax elements, and nothing beyond.
    EXPECT_EQ(TypeParam::copy(dest, n, src, n + 1), MEM_EBOUNDS);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, std::string(TypeParam::name) + ": smax exceeds dmax");
    EXPECT_EQ(calls[0].second, MEM_EBOUNDS);
    EXPECT_TRUE(all_zero(dest_region.data(), kLimitBytes)) << "all 256 MiB are cleared";
}

template <typename W>
class FillLimitInRealMemory : public LimitInRealMemory<W> {};

TYPED_TEST_SUITE(FillLimitInRealMemory, CheckedFills, NamedType);

TYPED_TEST(FillLimitInRealMemory, FullFillStaysWithinTheDestination)
{
    using Elem = typename TypeParam::Elem;
    constexpr rsize_t n = TypeParam::limit;
    static_assert(n * sizeof(Elem) == kLimitBytes);

    GuardedRegion dest_region(kLimitBytes);
    ASSERT_NE(dest_region.data(), nullptr);
    Elem *dest = reinterpret_cast<Elem *>(dest_region.data());

    // Every byte of the 256 MiB holds `byte`: the first does, and each equals the next.
    const auto all_bytes_are = [&](uint8_t byte) {
        const uint8_t *p = dest_region.data();
        return p[0] == byte && memcmp(p, p + 1, kLimitBytes - 1) == 0;
    };
    const auto repeated = [](uint8_t byte) {
        Elem v;
        memset(&v, byte, sizeof v);
        return v;
    };

    calls.clear();
    EXPECT_EQ(TypeParam::fill(dest, n, repeated(0xA5), n), MEM_OK) << "the full limit is set";
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(all_bytes_are(0xA5));

    // n above dmax sets all dmax elements, and nothing beyond.
    EXPECT_EQ(TypeParam::fill(dest, n, repeated(0x3C), n + 1), MEM_EBOUNDS);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, std::string(TypeParam::name) + ": n exceeds dmax");
    EXPECT_TRUE(all_bytes_are(0x3C));
}

} // namespace
