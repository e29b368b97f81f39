/*
 * Moves primitives, strings and object graphs between memory and a byte stream. A store writes
 * into a caller's vector or a buffer emptied into a sink; a load reads from bytes at hand or from
 * a window that Refill slides over a source. WriteNewObject and ReadObjectImpl call Serialize,
 * which comes back here for the members, so a graph is stored depth first. Both sides number
 * classes and objects in the order they are met, and a stored reference is only such a number, so
 * the two must count alike. ForgetObjects drops the objects between parts while the numbering goes
 * on.
 */
#include "framework/core/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace {
// The first word of a reference tells its kind. A small class number is or-ed with 0x8000; as it
// stays below 0x7FFF, the result is at most 0xFFFE and cannot be mistaken for the new-class tag.
// 0x7FFF doubles as the escape to a double word and as the mask that takes the number out of a
// short tag.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000u;
constexpr size_t kMaxClassName = 64;

std::string CauseText(CArchiveException::Cause c)
{
    switch (c) {
    case CArchiveException::endOfFile: return "unexpected end of file";
    case CArchiveException::badIndex: return "bad object or class number";
    case CArchiveException::badClass: return "unknown or unexpected class";
    case CArchiveException::badSchema: return "unexpected schema";
    case CArchiveException::malformed: return "malformed data";
    case CArchiveException::writeFailed: return "write failed";
    case CArchiveException::generic: break;
    }
    // Reached for generic and for a value outside the enumeration.
    return "archive error";
}
} // namespace

CArchiveException::CArchiveException(Cause cause, const std::string& message)
    : std::runtime_error(CauseText(cause) + (message.empty() ? "" : ": " + message)), m_cause(cause)
{
}

CArchive::CArchive(Mode mode, std::vector<BYTE>& buffer) : m_mode(mode)
{
    // With a vector both write pointers stay null, so the inline writes see no room and everything
    // reaches WriteBlock, which appends. For a load the total must be set before ReserveLoadMap,
    // which sizes the map from it.
    if (mode == store) {
        m_out = &buffer;
    } else {
        m_data = buffer.data();
        m_size = m_total = buffer.size();
        ReserveLoadMap();
    }
}

void CArchive::ReserveLoadMap()
{
    // A stored object takes a dozen bytes or more: growing the map by
    // doubling would copy it again and again over a large document.
    m_loadMap.reserve(m_total / 16 + 1);
}

// Null data counts as an empty input whatever size says. m_total copies m_size, which works
// because m_size is declared, and so initialised, first.
CArchive::CArchive(const BYTE* data, size_t size) : m_mode(load), m_data(data), m_size(data ? size : 0), m_total(m_size)
{
    ReserveLoadMap();
}

CArchive::CArchive(Source source, size_t totalBytes, size_t windowBytes)
    : m_mode(load), m_total(totalBytes), m_source(std::move(source)),
      m_window(std::min(std::max<size_t>(windowBytes, 64), std::max<size_t>(totalBytes, 64)))
{
    // Not cleared: every byte is read into before it is looked at.
    m_buffer.reset(new BYTE[m_window]);
    // m_size is still 0 here, so the first read finds nothing at hand and calls Refill. The window
    // is no larger than the input but at least 64 bytes: 1000 bytes with the default window get a
    // buffer of 1000.
    m_data = m_buffer.get();
    ReserveLoadMap();
}

// Expects n to be no more than BytesRemaining. With a window of 100 bytes read up to 90, a call
// for 20 moves the last 10 to the front, advances m_base by 90 and reads on until the window is
// full or the input ends.
void CArchive::Refill(size_t n)
{
    // Without a source all the bytes are at hand from the start, so asking for more means running
    // past the end.
    if (!m_source)
        throw CArchiveException(CArchiveException::endOfFile, std::to_string(n) + " bytes wanted at offset " +
                                                                  std::to_string(GetPosition()) + ", " +
                                                                  std::to_string(BytesRemaining()) + " left");
    // What is left of the window moves to its start; a value longer than
    // the window (a long string) gets a window of its size.
    const size_t kept = m_size - m_pos;
    if (n > m_window) {
        // The kept bytes are copied before m_buffer is replaced, since m_data still points into
        // the old buffer. The larger window stays for the rest of the load.
        std::unique_ptr<BYTE[]> larger(new BYTE[n]);
        std::memcpy(larger.get(), m_data + m_pos, kept);
        m_buffer = std::move(larger);
        m_window = n;
    } else if (kept) {
        // Old and new place can overlap, which memcpy does not allow.
        std::memmove(m_buffer.get(), m_data + m_pos, kept);
    }
    m_data = m_buffer.get();
    // m_base takes over what m_pos gives up, so GetPosition is the same before and after.
    m_base += m_pos;
    m_pos = 0;
    m_size = kept;
    const size_t wanted = std::min(m_window, m_total - m_base);
    // The source may deliver less than asked, so it is called until the window is full. A return
    // of 0 is accepted only once the n bytes the caller needs are there.
    while (m_size < wanted) {
        const size_t got = m_source(m_buffer.get() + m_size, wanted - m_size);
        // A file that ends before its size is found short where a value
        // runs past its end, not before.
        if (got == 0 && m_size >= n) break;
        if (got == 0)
            throw CArchiveException(CArchiveException::endOfFile, "the file ended at offset " +
                                                                      std::to_string(m_base + m_size) + " of " +
                                                                      std::to_string(m_total) + " bytes");
        m_size += got;
    }
}

CArchive::CArchive(Sink sink, size_t bufferBytes)
    : m_mode(store), m_sink(std::move(sink)), m_buffer(new BYTE[std::max<size_t>(bufferBytes, 64)])
{
    // The buffer has at least 64 bytes. With none, WriteBlock would never get on: Flush returns at
    // once when nothing is buffered, and no room would appear.
    m_wp = m_buffer.get();
    m_wend = m_wp + std::max<size_t>(bufferBytes, 64);
}

void CArchive::Flush()
{
    // The counters change only after the sink returns, so if it throws the bytes still count as
    // buffered.
    if (!m_sink || m_wp == m_buffer.get()) return;
    const size_t n = static_cast<size_t>(m_wp - m_buffer.get());
    m_sink(m_buffer.get(), n);
    m_flushed += n;
    m_wp = m_buffer.get();
}

void CArchive::SwapStoreScratch(StoreScratch& scratch)
{
    if (!m_sink) throw CArchiveException(CArchiveException::generic, "store scratch for an archive without a sink");
    // Only the object table changes hands. The classes and the running number stay with the
    // archive, so numbering continues across the swap.
    if (m_storeMap.Size() || scratch.m_map.Size())
        throw CArchiveException(CArchiveException::generic, "store scratch swapped with objects not forgotten");
    const size_t bytes = static_cast<size_t>(m_wend - m_buffer.get());
    // Both buffers must have the same size, so that the bytes kept fit and m_wend is right after
    // the swap. A fresh scratch has size 0 and gets its buffer here.
    if (scratch.m_bytes != bytes) {
        scratch.m_buffer.reset(new BYTE[bytes]);
        scratch.m_bytes = bytes;
    }
    const size_t held = static_cast<size_t>(m_wp - m_buffer.get());
    // With 100000 bytes flushed and 50000 held, the last run boundary is 131072: 31072 bytes go
    // out and 18928 are kept. With 70000 flushed and 1000 held, the boundary 65536 is already
    // behind, and without the test the subtraction would wrap.
    const size_t runEnd = (m_flushed + held) / kScratchRun * kScratchRun;
    const size_t sent = runEnd > m_flushed ? runEnd - m_flushed : 0;
    if (sent) {
        m_sink(m_buffer.get(), sent);
        m_flushed += sent;
    }
    const size_t kept = held - sent;
    // The rest must be copied before the buffers are exchanged; m_wp then starts behind it, so the
    // stream has no gap.
    if (kept) std::memcpy(scratch.m_buffer.get(), m_buffer.get() + sent, kept);
    std::swap(m_buffer, scratch.m_buffer);
    m_wp = m_buffer.get() + kept;
    m_wend = m_buffer.get() + bytes;
    std::swap(m_storeMap, scratch.m_map);
}

void CArchive::RequireLoading(const char* what) const
{
    if (!IsLoading()) throw CArchiveException(CArchiveException::generic, std::string(what) + " on a storing archive");
}

void CArchive::RequireStoring(const char* what) const
{
    if (!IsStoring()) throw CArchiveException(CArchiveException::generic, std::string(what) + " on a loading archive");
}

void CArchive::WriteBlock(const void* data, size_t n)
{
    // A loading archive has null write pointers too, so each write on it lands here and is
    // refused.
    RequireStoring("write");
    const BYTE* p = static_cast<const BYTE*>(data);
    if (m_out) {
        m_out->insert(m_out->end(), p, p + n);
        return;
    }
    // A block larger than the room is cut at the buffer's end and goes on after a Flush, so a
    // value may straddle two calls of the sink.
    while (n) {
        if (m_wp == m_wend) Flush();
        const size_t k = std::min(n, static_cast<size_t>(m_wend - m_wp));
        std::memcpy(m_wp, p, k);
        m_wp += k;
        p += k;
        n -= k;
    }
}

size_t CArchive::Read(void* data, size_t n)
{
    RequireLoading("read");
    // Asking for more than remains gives a short count, not an exception. A source that ends
    // before its stated total still throws, from Refill.
    const size_t k = std::min(n, BytesRemaining());
    BYTE* to = static_cast<BYTE*>(data);
    for (size_t left = k; left;) {
        // Never asks for more than a window, so a long read goes through piece by piece and does
        // not make the buffer grow.
        if (m_pos == m_size) Refill(std::min(left, m_window));
        const size_t c = std::min(left, m_size - m_pos);
        std::memcpy(to, m_data + m_pos, c);
        m_pos += c;
        to += c;
        left -= c;
    }
    return k;
}

void CArchive::ReadExact(void* data, size_t n)
{
    RequireLoading("read");
    // Checked before anything is taken, so a refused read leaves the position where it was.
    if (n > BytesRemaining())
        throw CArchiveException(CArchiveException::endOfFile, std::to_string(n) + " bytes wanted at offset " +
                                                                  std::to_string(GetPosition()) + ", " +
                                                                  std::to_string(BytesRemaining()) + " left");
    Read(data, n);
}

CArchive& CArchive::operator>>(bool& v)
{
    // Read as a byte first: a bool may hold only 0 or 1, while the file may hold any value, and
    // every nonzero one counts as true.
    std::uint8_t b;
    ReadValue(b);
    v = b != 0;
    return *this;
}

CArchive& CArchive::operator>>(char16_t& v)
{
    std::uint16_t w;
    ReadValue(w);
    v = static_cast<char16_t>(w);
    return *this;
}

void CArchive::WriteCount(size_t count)
{
    // 0xFFFF is the escape, so a count of 65535 already needs the long form; 65534 is the last
    // that fits the word.
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(count);
    }
}

size_t CArchive::ReadLongCount(size_t minElementBytes)
{
    // ReadCount takes nothing before it calls this, so the word is read here from its start.
    WORD w;
    *this >> w;
    size_t count = w;
    if (w == 0xFFFF) {
        DWORD d;
        *this >> d;
        count = d;
    }
    // Dividing the bytes left avoids the overflow a product could have. With 1000 bytes left and
    // elements of at least 4, up to 250 pass and 300 is refused. A minimum of 0 turns the check
    // off.
    if (minElementBytes && count > BytesRemaining() / minElementBytes)
        throw CArchiveException(CArchiveException::malformed, "count " + std::to_string(count) + " at offset " +
                                                                  std::to_string(GetPosition()) + " exceeds the " +
                                                                  std::to_string(BytesRemaining()) + " bytes left");
    return count;
}

// Lengths grow by escapes: a byte, then a word, a double word, a quad word.
void CArchive::WriteStringLength(size_t n)
{
    // A length of 254 is the byte 0xFE; 300 is 0xFF and the word 300. The word form stops below
    // 0xFFFE because that word is the Unicode marker, so 65534 already takes the double word.
    if (n < 0xFF) {
        *this << static_cast<BYTE>(n);
    } else {
        *this << static_cast<BYTE>(0xFF);
        if (n < 0xFFFE) {
            *this << static_cast<WORD>(n);
        } else {
            *this << static_cast<WORD>(0xFFFF);
            if (n < 0xFFFFFFFFu)
                *this << static_cast<DWORD>(n);
            else
                *this << static_cast<DWORD>(0xFFFFFFFFu) << static_cast<ULONGLONG>(n);
        }
    }
}

void CArchive::WriteAnyWideString(std::u16string_view s)
{
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
    // The length counts characters, not bytes; ReadAnyString doubles it again.
    WriteStringLength(s.size());
    if constexpr (std::endian::native == std::endian::little)
        Write(s.data(), s.size() * sizeof(char16_t));
    else
        for (char16_t c : s) *this << static_cast<WORD>(c);
}

void CArchive::WriteNarrowString(const std::string& bytes)
{
    // No marker goes first, so ReadAnyString will take these bytes for code page 1252 text.
    WriteStringLength(bytes.size());
    Write(bytes.data(), bytes.size());
}

size_t CArchive::ReadStringLength(bool& wide)
{
    wide = false;
    // Goes round at most twice: the marker stands before the real length, and a second one is
    // refused.
    for (;;) {
        BYTE b;
        *this >> b;
        if (b < 0xFF) return b;
        WORD w;
        *this >> w;
        if (w == 0xFFFE) {
            if (wide) throw CArchiveException(CArchiveException::malformed, "repeated Unicode marker in a string");
            wide = true;
            continue;
        }
        if (w < 0xFFFF) return w;
        DWORD d;
        *this >> d;
        if (d < 0xFFFFFFFFu) return d;
        ULONGLONG q;
        *this >> q;
        // Compared before the cast, because size_t may be narrower than a quad word and a huge
        // length could wrap to a small one. One more than what remains fails the caller's test for
        // wide and narrow strings alike.
        if (q > BytesRemaining()) return BytesRemaining() + 1; // refused by the caller
        return static_cast<size_t>(q);
    }
}

CString CArchive::ReadString()
{
    CString s;
    ReadString(s);
    return s;
}

void CArchive::ReadAnyString(CString& into)
{
    RequireLoading("string read");
    const size_t at = GetPosition();
    bool wide = false;
    size_t n = ReadStringLength(wide);
    const size_t unit = wide ? 2 : 1;
    // Must come before Window, which relies on the bytes being there and would otherwise allocate
    // a buffer of whatever length the file claims.
    if (n > BytesRemaining() / unit)
        throw CArchiveException(CArchiveException::endOfFile, "string of " + std::to_string(n) +
                                                                  " characters at offset " + std::to_string(at) +
                                                                  " runs past the end");
    if (n == 0) {
        // Most strings of a document (a chord's text) are empty.
        into.Empty();
        return;
    }
    if (wide) {
        // The characters at once from the window: every string a document
        // stores is wide.
        Window(n * 2);
        // Fetched only after Window, which may have moved the bytes or replaced the buffer.
        const BYTE* from = m_data + m_pos;
        std::u16string s(n, u'\0');
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(s.data(), from, n * 2);
        else
            for (size_t i = 0; i < n; ++i) s[i] = static_cast<char16_t>(LoadLE<std::uint16_t>(from + 2 * i));
        m_pos += n * 2;
        into = CString(std::move(s));
        return;
    }
    Window(n);
    // The view points into the window, so it must be converted before another read can refill it.
    const std::string_view bytes(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    into = CString::FromCp1252(bytes);
}

void CArchive::WriteObject(const CObject* obj)
{
    if (m_mode != store) RequireStoring("object write");
    if (!obj) {
        *this << kNullTag;
        return;
    }
    // A zero in the slot marks an object not met before; real numbers start at 1. An object
    // numbered 5 is repeated as the word 0x0005, one numbered 40000 as 0x7FFF and a double word.
    DWORD* number = m_storeMap.Add(obj);
    if (const DWORD k = *number) {
        if (k < kBigObjectTag)
            *this << static_cast<WORD>(k);
        else
            *this << kBigObjectTag << k;
        return;
    }
    WriteNewObject(obj, number);
}

void CArchive::WriteOwnedOnlyObject(const CObject* obj)
{
    if (m_mode != store) RequireStoring("object write");
    if (!obj) {
        *this << kNullTag;
        return;
    }
    // Nothing is looked up, so storing the same object twice writes it twice, under two numbers.
    WriteNewObject(obj, nullptr);
}

// number: the object's place in the map, or null when it is not kept.
void CArchive::WriteNewObject(const CObject* obj, DWORD* number)
{
    const CRuntimeClass* cls = obj->GetRuntimeClass();
    // Refused when storing, because ReadClassRecord could not create the object when loading.
    if (!cls->m_pfnCreateObject)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("class ") + cls->m_lpszClassName + " cannot be stored by reference");
    // The two recent classes are tried before the table. A hit on either leaves their order alone;
    // only a find in the table moves the first to second place and drops the old second.
    DWORD known = cls == m_recentClass[0] ? m_recentClassNumber[0] : 0;
    if (!known && cls == m_recentClass[1]) known = m_recentClassNumber[1];
    if (!known && (known = m_storeClasses.Find(cls)) != 0) {
        m_recentClass[1] = m_recentClass[0];
        m_recentClassNumber[1] = m_recentClassNumber[0];
        m_recentClass[0] = cls;
        m_recentClassNumber[0] = known;
    }
    if (const DWORD k = known) {
        if (k < kBigObjectTag)
            *this << static_cast<WORD>(kClassTag | k);
        else
            *this << kBigObjectTag << static_cast<DWORD>(kBigClassTag | k);
    } else {
        const size_t len = std::strlen(cls->m_lpszClassName);
        *this << kNewClassTag << cls->m_wSchema << static_cast<WORD>(len);
        Write(cls->m_lpszClassName, len);
        // A new class takes its number just before its first object. In a fresh archive the first
        // class is 1 and its object 2; the next object of that class is tagged 0x8001 and, if the
        // first held no others, numbered 3.
        m_storeClasses.Insert(cls, m_storeCount++);
    }
    // Must be set before Serialize: a member that points back then finds the number instead of
    // storing the object again without end. Nested objects may also add to the table, after which
    // this pointer need not hold.
    if (number) *number = m_storeCount; // nothing was added to the map since the lookup
    ++m_storeCount;
    const_cast<CObject*>(obj)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClassRecord()
{
    WORD schema, len;
    *this >> schema >> len;
    // Keeps the read inside name, which gets no terminating zero; the view carries the length.
    if (len >= kMaxClassName)
        throw CArchiveException(CArchiveException::badClass, "class name of " + std::to_string(len) + " bytes");
    char name[kMaxClassName];
    ReadExact(name, len);
    std::string_view nameView(name, len);
    const CRuntimeClass* cls = CRuntimeClass::FromName(nameView);
    if (!cls || !cls->m_pfnCreateObject)
        throw CArchiveException(CArchiveException::badClass, "unknown class \"" + std::string(nameView) + "\"");
    if (schema != cls->m_wSchema && !cls->m_acceptsAnySchema)
        throw CArchiveException(CArchiveException::badSchema,
                                std::string(cls->m_lpszClassName) + " schema " + std::to_string(schema));
    // Added before the object that follows, as the writer counts them.
    m_loadMap.push_back(LoadEntry::ForClass(cls));
    m_currentSchema = schema;
    return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    return ReadObjectImpl(expected, true);
}

CObject* CArchive::ReadObjectRef(const CRuntimeClass* expected)
{
    return ReadObjectImpl(expected, false);
}

// A tag is null, a number of an object already read, a number of a known class, or a new class
// record. The first two return at once; the other two settle the class and go on to create an
// object and read its members.
CObject* CArchive::ReadObjectImpl(const CRuntimeClass* expected, bool owning)
{
    RequireLoading("object read");
    const size_t at = GetPosition();
    WORD w;
    *this >> w;
    const CRuntimeClass* cls = nullptr;
    if (w == kNewClassTag) {
        cls = ReadClassRecord();
    } else {
        // The short form is widened to the long one, so one test serves both: 0x8003 becomes
        // 0x80000003, class number 3, and 0x0005 stays object number 5.
        DWORD t;
        if (w == kBigObjectTag)
            *this >> t;
        else
            t = (static_cast<DWORD>(w & kClassTag) << 16) | (w & kBigObjectTag);
        const DWORD index = t & ~kBigClassTag;
        if (!(t & kBigClassTag)) {
            if (index == 0) return nullptr;
            // A forgotten number that belonged to a class is not reported here; its slot wraps out
            // of range and it fails as a bad index.
            if (index < m_loadBase && !ForgottenClass(index))
                throw CArchiveForgottenObject("object number " + std::to_string(index) + " at offset " +
                                              std::to_string(at) + " was read with an earlier part");
            const size_t slot = index - m_loadBase; // wraps for a number below the base
            CObject* const obj = slot < m_loadMap.size() ? m_loadMap[slot].Object() : nullptr;
            if (!obj)
                throw CArchiveException(CArchiveException::badIndex,
                                        "object number " + std::to_string(index) + " at offset " + std::to_string(at));
            LoadEntry& e = m_loadMap[slot];
            if (expected && !obj->IsKindOf(expected))
                throw CArchiveException(CArchiveException::badClass,
                                        std::string("object of class ") + obj->GetRuntimeClass()->m_lpszClassName +
                                            " where " + expected->m_lpszClassName + " was expected");
            if (owning) {
                if (e.Owned()) {
                    // The second owner gets a copy of its own, so that each object
                    // keeps one owner and nothing of the file is lost.
                    CObject* copy = e.Complete() ? obj->CopyForSecondOwner() : nullptr;
                    // An object whose members are still being read is not copied either, so a
                    // child that claims its own parent ends here.
                    if (!copy)
                        throw CArchiveException(CArchiveException::malformed,
                                                "object number " + std::to_string(index) + " has two owners");
                    return copy;
                }
                e.SetOwned();
            }
            return obj;
        }
        const size_t slot = index - m_loadBase;
        cls = index < m_loadBase ? ForgottenClass(index) : slot < m_loadMap.size() ? m_loadMap[slot].Class() : nullptr;
        if (index == 0 || !cls)
            throw CArchiveException(CArchiveException::badIndex,
                                    "class number " + std::to_string(index) + " at offset " + std::to_string(at));
        m_currentSchema = cls->m_wSchema;
    }
    if (!owning)
        throw CArchiveException(CArchiveException::malformed,
                                "a plain reference at offset " + std::to_string(at) + " holds a new object");
    // Checked before creation, so no object of an unexpected class gets to read from the file.
    if (expected && cls != expected && !cls->IsDerivedFrom(expected))
        throw CArchiveException(CArchiveException::badClass, std::string("class ") + cls->m_lpszClassName + " where " +
                                                                 expected->m_lpszClassName + " was expected");
    // Each level also recurses on the stack, so the limit ends a deeply nested file before the
    // stack does.
    if (m_depth >= kMaxDepth) throw CArchiveException(CArchiveException::malformed, "objects nested too deeply");
    std::unique_ptr<CObject> obj(cls->CreateObject());
    if (!obj)
        throw CArchiveException(CArchiveException::badClass, std::string("cannot create ") + cls->m_lpszClassName);
    // Kept as an index, because nested objects grow the map and can move its entries. The object
    // is entered before its members are read so that they can refer back to it and the numbers
    // match the writer's.
    const size_t entry = m_loadMap.size();
    m_loadMap.push_back(LoadEntry::ForObject(obj.get(), owning));
    ++m_depth;
    try {
        obj->Serialize(*this);
    } catch (...) {
        --m_depth;
        // The object dies with the failed load; nothing may reach it through the map.
        m_loadMap[entry].Clear();
        throw;
    }
    --m_depth;
    m_loadMap[entry].SetComplete();
    // Until here the unique_ptr deletes the object on a throw; now the caller owns it.
    return obj.release();
}

// For a load, call it only between top-level objects: ReadObjectImpl still uses its index into the
// map after Serialize returns.
void CArchive::ForgetObjects()
{
    if (IsStoring()) {
        // The class table and m_storeCount are left alone, so later parts still refer to classes
        // by number.
        m_storeMap.Clear();
        return;
    }
    // The classes by number: in place while the numbers are small (a class
    // is nearly always first met in the first part), so that every later
    // object finds its class at once; sorted after them, for a lookup that
    // halves. Numbers only grow, so both stay in order.
    constexpr size_t kInPlace = size_t(1) << 14;
    for (size_t i = 0; i < m_loadMap.size(); ++i) {
        const CRuntimeClass* cls = m_loadMap[i].Class();
        if (!cls) continue;
        const size_t number = m_loadBase + i;
        if (number < kInPlace) {
            // Empty pairs fill the gaps so that position equals number: a first class numbered 5
            // makes entries 0 to 5, with only the last holding a class.
            while (m_forgottenClasses.size() <= number)
                m_forgottenClasses.emplace_back(static_cast<DWORD>(m_forgottenClasses.size()), nullptr);
            m_forgottenClasses[number].second = cls;
        } else {
            m_forgottenClasses.emplace_back(static_cast<DWORD>(number), cls);
        }
    }
    // Only after the loop, which numbers entries from the old base. After a first part of 1000
    // entries, 0 to 999, the next one read is number 1000.
    m_loadBase += m_loadMap.size();
    // The entries' room serves the next part.
    m_loadMap.clear();
}

const CRuntimeClass* CArchive::ForgottenClass(DWORD index) const
{
    // The stored number is compared because behind the direct part position and number differ. A
    // filler pair gives null, which tells the caller that the number was an object's.
    if (index < m_forgottenClasses.size() && m_forgottenClasses[index].first == index)
        return m_forgottenClasses[index].second;
    auto it = std::lower_bound(m_forgottenClasses.begin(), m_forgottenClasses.end(), index,
                               [](const auto& entry, DWORD i) { return entry.first < i; });
    return it != m_forgottenClasses.end() && it->first == index ? it->second : nullptr;
}
