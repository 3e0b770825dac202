// Prints what every exported function that the loader resolves (an ifunc) holds for each kernel
// variant, and which version it resolved to here, each as the name the slot must hold and the
// address found there, counted from an anchor of its own: tests/resolved_versions.cmake finds
// each address's symbol in this program and compares the names. A slot that held another
// variant's version would run that version on every processor of its variant, unnoticed wherever
// the two move the same bytes.
//
// Output lines: "<function> <variant> <expected symbol> <address - the anchor's, in decimal>",
// the variant "resolved" for the resolver's own answer.

#include <checked_mem/checked_mem.h>
#include <checked_mem/detail/cpu_level.h>

#include <stdint.h>
#include <stdio.h>

namespace cm = checked_mem::detail;

#if CHECKED_MEM_USE_DISPATCH

// Each function's slots and resolver, declared as the library defines them.
#define CHECKED(name)                                                                           \
    extern "C" decltype(&name) checked_mem_version_##name(cm::Variant);                         \
    extern "C" decltype(&name) checked_mem_resolve_##name();
#define PRIMITIVE(name, entry) CHECKED(name)
#define FUNCTIONS(C, P)                                                                         \
    C(memcpy_s) C(memcpy16_s) C(memcpy32_s) C(memmove_s) C(memmove16_s) C(memmove32_s)         \
    C(wmemcpy_s) C(wmemmove_s) C(memset_s) C(memset16_s) C(memset32_s) C(memzero_s)            \
    C(memzero16_s) C(memzero32_s) C(memcmp_s) C(memcmp16_s) C(memcmp32_s)                      \
    P(mem_prim_set, set_bytes_kernel) P(mem_prim_set16, set16_kernel)                           \
    P(mem_prim_set32, set32_kernel) P(mem_prim_move, move_bytes_kernel)                         \
    P(mem_prim_move8, move8_kernel) P(mem_prim_move16, move16_kernel)                           \
    P(mem_prim_move32, move32_kernel)
FUNCTIONS(CHECKED, PRIMITIVE)
#undef CHECKED
#undef PRIMITIVE

// The address the others are counted from (main's may not be taken in C++).
extern "C" [[gnu::noinline, gnu::used]] void resolved_versions_anchor() {}

namespace {

const cm::Variant kVariants[] = {cm::Variant::portable, cm::Variant::v3, cm::Variant::v3_erms,
                                 cm::Variant::v4, cm::Variant::v4_erms};

// The variant's name as the versions' symbols spell it: variant_name's first word.
void print_variant(cm::Variant v)
{
    const char *name = cm::variant_name(v);
    int length = 0;
    while (name[length] != ':')
        ++length;
    printf("%.*s", length, name);
}

template <typename F>
void print_address(F f)
{
    const uintptr_t anchor = reinterpret_cast<uintptr_t>(&resolved_versions_anchor);
    printf(" %lld\n", static_cast<long long>(reinterpret_cast<uintptr_t>(f) - anchor));
}

// A checked function's version of variant v is the static function <name>_<variant>.
template <typename F>
void print_checked(const char *name, cm::Variant v, const char *label, F f)
{
    printf("%s %s %s_", name, label, name);
    print_variant(v);
    print_address(f);
}

// A primitive's is the entry of its kernel for that variant.
template <typename F>
void print_primitive(const char *name, const char *entry, cm::Variant v, const char *label,
                     F f)
{
    printf("%s %s checked_mem::detail::Entries<(checked_mem::detail::Variant)%d>::%s", name,
           label, static_cast<int>(v), entry);
    print_address(f);
}

} // namespace

int main()
{
    const cm::Variant here = cm::variant_in_use();
    for (cm::Variant v : kVariants) {
        char label[16];
        snprintf(label, sizeof label, "%d", static_cast<int>(v));
#define CHECKED(name) print_checked(#name, v, label, checked_mem_version_##name(v));
#define PRIMITIVE(name, entry)                                                                  \
    print_primitive(#name, #entry, v, label, checked_mem_version_##name(v));
        FUNCTIONS(CHECKED, PRIMITIVE)
#undef CHECKED
#undef PRIMITIVE
    }
#define CHECKED(name) print_checked(#name, here, "resolved", checked_mem_resolve_##name());
#define PRIMITIVE(name, entry)                                                                  \
    print_primitive(#name, #entry, here, "resolved", checked_mem_resolve_##name());
    FUNCTIONS(CHECKED, PRIMITIVE)
    return 0;
}

#else

int main()
{
    puts("skipped: no per-level dispatch in this build");
    return 0;
}

#endif
