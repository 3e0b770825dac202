// wmemcpy_s: the checked copy of wide characters; dmax and smax count wchar_t elements.

#include "detail/library_source.h"

#include "detail/checked_rules.h"

namespace cm = checked_mem::detail;

// Passes wide-character copies to the shared checked_copy, which gets the limit, fill and copy
// routines as template arguments and the message table at run time.
CHECKED_MEM_CHECKED_FUNCTION(wmemcpy_s,
                             (wchar_t *dest, rsize_t dmax, const wchar_t *src, rsize_t smax),
                             (dest, dmax, src, smax))
{
    static constexpr auto messages = CHECKED_MEM_COPY_MESSAGES("wmemcpy_s");
    using W = cm::WideCharOf<K>;
    using WI = cm::WideCharOf<KI>;
    // Overlap::refused separates this from wmemmove_s: with 4-byte wchar_t, dest 4 bytes above src
    // and smax 2 overlap (4 < 8), so all dmax elements are cleared and 404 is returned.
    return cm::checked_copy<cm::WideElem, W::limit, W::fill, W::copy, WI::copy,
                            cm::Overlap::refused>(
        reinterpret_cast<cm::WideElem *>(dest), dmax,
        reinterpret_cast<const cm::WideElem *>(src), smax, messages);
}
