#pragma once
// The binary archive of documents, option files and snapshots: little-endian
// primitives, length-prefixed strings, counts and object references with one
// shared numbering of classes and objects. Every count and length read is
// checked against the bytes that remain, so a damaged file ends in
// CArchiveException instead of a crash or a huge allocation.
#include "framework/core/ByteOrder.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/core/Object.h"
#include "framework/core/PointerIndex.h"
#include "framework/core/Types.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class CArchiveException : public std::runtime_error {
public:
    enum Cause { generic, endOfFile, badIndex, badClass, badSchema, malformed, writeFailed };
    CArchiveException(Cause cause, const std::string& message);
    Cause m_cause;
};

// A reference to an object that ForgetObjects let go of: such a file can
// be read only whole.
class CArchiveForgottenObject : public CArchiveException {
public:
    explicit CArchiveForgottenObject(const std::string& message) : CArchiveException(badIndex, message) {}
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Storing appends to buffer; loading reads it from the start.
    CArchive(Mode mode, std::vector<BYTE>& buffer);
    // Loading from bytes that outlive the archive.
    CArchive(const BYTE* data, size_t size);
    // Storing through a buffer of the archive's own, handed to sink each time
    // it fills and at Flush, so that a large store never holds all its bytes
    // at once. Such an archive must be flushed when the store is done.
    using Sink = std::function<void(const BYTE*, size_t)>;
    static constexpr size_t kSinkBuffer = size_t(1) << 18;
    explicit CArchive(Sink sink, size_t bufferBytes = kSinkBuffer);
    // Loading totalBytes from source, a window of the archive's own at a
    // time, so that a large load never holds all its bytes at once. source
    // fills up to n bytes and returns how many (0 only at the end).
    using Source = std::function<size_t(BYTE* into, size_t n)>;
    // A quarter of a megabyte: the window is the only memory a load holds
    // besides what it makes, and a larger one reads no faster.
    static constexpr size_t kSourceWindow = size_t(1) << 18;
    CArchive(Source source, size_t totalBytes, size_t windowBytes = kSourceWindow);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    size_t GetPosition() const { return m_base + m_pos; }
    size_t BytesRemaining() const { return m_total - m_base - m_pos; }
    // Bytes stored so far, flushed or not.
    size_t BytesStored() const
    {
        return m_out ? m_out->size() : m_flushed + static_cast<size_t>(m_wp - m_buffer.get());
    }
    // Hands the buffered bytes to the sink (nothing to do without one).
    void Flush();

    // Raw bytes. Read returns how many it could read; ReadExact throws on a short read.
    void Write(const void* data, size_t n)
    {
        // Values a few bytes long are most of a document: straight into the
        // room the buffer has. n - 1 keeps an empty write off this path.
        if (n - 1 < static_cast<size_t>(m_wend - m_wp)) {
            std::memcpy(m_wp, data, n);
            m_wp += n;
            return;
        }
        WriteBlock(data, n);
    }
    size_t Read(void* data, size_t n);
    void ReadExact(void* data, size_t n);

    // Collection counts: WORD, or 0xFFFF and a DWORD.
    void WriteCount(size_t count);
    // Reads a count and refuses one whose elements, each at least
    // minElementBytes long, could not fit in the bytes that remain.
    size_t ReadCount(size_t minElementBytes = 1)
    {
        // A short count at hand that fits, as nearly every list has, inline.
        if (m_mode == load && 2 <= m_size - m_pos) {
            const WORD w = LoadLE<WORD>(m_data + m_pos);
            if (w != 0xFFFF && (!minElementBytes || w <= (BytesRemaining() - 2) / minElementBytes)) {
                m_pos += 2;
                return w;
            }
        }
        return ReadLongCount(minElementBytes);
    }
    // Loading: the next n bytes when they are all at hand, taken; null, with
    // nothing taken, when they are not, and the caller reads them a value at
    // a time (which refills the window or fails where a value runs short).
    const BYTE* TakeAtHand(size_t n)
    {
        if (m_mode != load || n > m_size - m_pos) return nullptr;
        const BYTE* p = m_data + m_pos;
        m_pos += n;
        return p;
    }

    // Wide strings carry the Unicode marker; loading takes wide and narrow ones.
    void WriteString(const CString& s) { WriteWideString(s.str()); }
    void WriteWideString(std::u16string_view s)
    {
        // A short string with room for it: marker, length and characters at once.
        if constexpr (std::endian::native == std::endian::little) {
            const size_t n = s.size();
            if (n < 0xFF && 4 + 2 * n <= static_cast<size_t>(m_wend - m_wp)) {
                m_wp[0] = 0xFF;
                m_wp[1] = 0xFE;
                m_wp[2] = 0xFF;
                m_wp[3] = static_cast<BYTE>(n);
                if (n) std::memcpy(m_wp + 4, s.data(), 2 * n);
                m_wp += 4 + 2 * n;
                return;
            }
        }
        WriteAnyWideString(s);
    }
    void WriteNarrowString(const std::string& bytes);
    CString ReadString();
    // The same into s: an empty string (most of those a document holds) is
    // made without a string to move.
    void ReadString(CString& s)
    {
        // The empty wide string every chord stores: marker, then length 0.
        if (m_mode == load && 4 <= m_size - m_pos && LoadLE<std::uint32_t>(m_data + m_pos) == 0x00FFFEFFu) {
            m_pos += 4;
            s.Empty();
            return;
        }
        ReadAnyString(s);
    }

    // Object references. ReadObject claims ownership of what it returns: a
    // reference to an object that something already owns is refused, so a
    // crafted file cannot make two owners delete one object. ReadObjectRef
    // takes plain (non-owning) references to objects already loaded, and
    // refuses a new object there, which nothing would own. Both check that the object is of
    // the expected class (or one derived from it); expected may be null.
    void WriteObject(const CObject* obj);
    // For an object that nothing else in the file can refer to: one owner
    // stores it and no other reference to it is written. It is numbered as
    // WriteObject numbers it, but its address is not kept for back references.
    void WriteOwnedOnlyObject(const CObject* obj);
    CObject* ReadObject(const CRuntimeClass* expected);
    CObject* ReadObjectRef(const CRuntimeClass* expected);
    // Schema of the object whose members are being read.
    UINT GetObjectSchema() const { return m_currentSchema; }
    // For an archive read or written a part at a time, the objects of each
    // part freed before the next is made: every object read or written so
    // far is forgotten, so that an address used again is never taken for
    // an object already written. Numbers go on from where they were and the
    // classes stay known. A later reference to a forgotten object raises
    // CArchiveForgottenObject.
    void ForgetObjects();

    // A thread's own output buffer and address table, for a sink archive
    // that threads store into by turns, a part each: swapped in for its
    // part, they keep what the part's store writes in the cache of the
    // thread that writes it, instead of moving from core to core each part.
    class StoreScratch {
        friend class CArchive;
        std::unique_ptr<BYTE[]> m_buffer;
        size_t m_bytes = 0;
        CPointerIndex m_map;
    };
    // Exchanges the buffer and the address table with scratch's. The bytes
    // buffered go to the sink up to the last whole run of kScratchRun in
    // the stream and the rest move into the buffer swapped in: the file
    // takes long pieces on run boundaries, which it writes far faster than
    // a part's odd length. Only between parts that ForgetObjects separates:
    // both tables must be empty.
    void SwapStoreScratch(StoreScratch& scratch);
    static constexpr size_t kScratchRun = size_t(1) << 16;

    // Deepest nesting of objects a load accepts.
    static constexpr int kMaxDepth = 200;

    CArchive& operator<<(std::uint8_t v) { return WriteValue(v); }
    CArchive& operator<<(std::int8_t v) { return WriteValue(v); }
    CArchive& operator<<(char v) { return WriteValue(v); }
    CArchive& operator<<(bool v) { return WriteValue(static_cast<std::uint8_t>(v ? 1 : 0)); }
    CArchive& operator<<(std::uint16_t v) { return WriteValue(v); }
    CArchive& operator<<(std::int16_t v) { return WriteValue(v); }
    CArchive& operator<<(char16_t v) { return WriteValue(static_cast<std::uint16_t>(v)); }
    CArchive& operator<<(std::int32_t v) { return WriteValue(v); }
    CArchive& operator<<(std::uint32_t v) { return WriteValue(v); }
    CArchive& operator<<(std::int64_t v) { return WriteValue(v); }
    CArchive& operator<<(std::uint64_t v) { return WriteValue(v); }
    CArchive& operator<<(float v) { return WriteValue(v); }
    CArchive& operator<<(double v) { return WriteValue(v); }
    CArchive& operator<<(const CString& s)
    {
        WriteString(s);
        return *this;
    }
    CArchive& operator<<(const CPoint& p) { return *this << p.x << p.y; }
    CArchive& operator<<(const CSize& s) { return *this << s.cx << s.cy; }
    CArchive& operator<<(const CRect& r) { return *this << r.left << r.top << r.right << r.bottom; }
    CArchive& operator<<(const CObject* obj)
    {
        WriteObject(obj);
        return *this;
    }

    CArchive& operator>>(std::uint8_t& v) { return ReadValue(v); }
    CArchive& operator>>(std::int8_t& v) { return ReadValue(v); }
    CArchive& operator>>(char& v) { return ReadValue(v); }
    CArchive& operator>>(bool& v);
    CArchive& operator>>(std::uint16_t& v) { return ReadValue(v); }
    CArchive& operator>>(std::int16_t& v) { return ReadValue(v); }
    CArchive& operator>>(char16_t& v);
    CArchive& operator>>(std::int32_t& v) { return ReadValue(v); }
    CArchive& operator>>(std::uint32_t& v) { return ReadValue(v); }
    CArchive& operator>>(std::int64_t& v) { return ReadValue(v); }
    CArchive& operator>>(std::uint64_t& v) { return ReadValue(v); }
    CArchive& operator>>(float& v) { return ReadValue(v); }
    CArchive& operator>>(double& v) { return ReadValue(v); }
    CArchive& operator>>(CString& s)
    {
        ReadString(s);
        return *this;
    }
    CArchive& operator>>(CPoint& p) { return *this >> p.x >> p.y; }
    CArchive& operator>>(CSize& s) { return *this >> s.cx >> s.cy; }
    CArchive& operator>>(CRect& r) { return *this >> r.left >> r.top >> r.right >> r.bottom; }
    CArchive& operator>>(CObject*& obj)
    {
        obj = ReadObject(nullptr);
        return *this;
    }

    // One routine serves both directions: ar.Value(x) stores or loads x.
    template <class T> CArchive& Value(T& v)
    {
        if (IsStoring())
            *this << static_cast<const T&>(v);
        else
            *this >> v;
        return *this;
    }

private:
    template <class T> CArchive& WriteValue(T v)
    {
        if (sizeof v <= static_cast<size_t>(m_wend - m_wp)) {
            StoreLE(m_wp, v);
            m_wp += sizeof v;
            return *this;
        }
        BYTE bytes[sizeof v];
        StoreLE(bytes, v);
        Write(bytes, sizeof bytes);
        return *this;
    }
    template <class T> CArchive& ReadValue(T& v)
    {
        // The common case inline: a load with the bytes at hand.
        if (m_mode == load && sizeof v <= m_size - m_pos) {
            v = LoadLE<T>(m_data + m_pos);
            m_pos += sizeof v;
            return *this;
        }
        BYTE bytes[sizeof v];
        ReadExact(bytes, sizeof bytes);
        v = LoadLE<T>(bytes);
        return *this;
    }
    void WriteBlock(const void* data, size_t n);
    // Loading from a source: at least n bytes (n <= BytesRemaining()) in
    // the window from m_pos on.
    void Window(size_t n)
    {
        if (n > m_size - m_pos) Refill(n);
    }
    void Refill(size_t n);
    void ReserveLoadMap();
    void RequireLoading(const char* what) const;
    void RequireStoring(const char* what) const;
    size_t ReadLongCount(size_t minElementBytes);
    void ReadAnyString(CString& s);
    void WriteAnyWideString(std::u16string_view s);
    void WriteStringLength(size_t n);
    size_t ReadStringLength(bool& wide);
    void WriteNewObject(const CObject* obj, DWORD* number);
    CObject* ReadObjectImpl(const CRuntimeClass* expected, bool owning);
    const CRuntimeClass* ReadClassRecord();

    Mode m_mode;
    // Storing into a caller's vector (m_out), or into m_buffer between
    // m_wp and m_wend for a sink; both write pointers are null with a vector.
    std::vector<BYTE>* m_out = nullptr;
    Sink m_sink;
    std::unique_ptr<BYTE[]> m_buffer;
    BYTE* m_wp = nullptr;
    BYTE* m_wend = nullptr;
    size_t m_flushed = 0;
    // Loading: the bytes at hand, m_size of them, read up to m_pos; they
    // start at m_base of the m_total the load reads (all of them, without a
    // source, in the window m_buffer of m_window bytes with one).
    const BYTE* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    size_t m_base = 0;
    size_t m_total = 0;
    Source m_source;
    size_t m_window = 0;

    // Storing: what has been written, by address, with its number; classes
    // apart, so that their few entries stay in the cache.
    CPointerIndex m_storeMap;
    CPointerIndex m_storeClasses;
    // The two classes last written, with their numbers: a document's objects
    // are chords and notes by turns.
    const CRuntimeClass* m_recentClass[2] = {};
    DWORD m_recentClassNumber[2] = {};
    DWORD m_storeCount = 1;
    // Loading: entries by number (0 is null), one word each (a large
    // document has an entry for each of its hundreds of thousands of
    // objects): the object or the class, and in the low bits what kind of
    // entry it is and, for an object, whether a list owns it already and
    // whether its members have been read.
    class LoadEntry {
    public:
        static LoadEntry ForClass(const CRuntimeClass* cls) { return LoadEntry(cls, kClassEntry); }
        static LoadEntry ForObject(CObject* obj, bool owned) { return LoadEntry(obj, owned ? kOwned : 0); }
        // Null for a class entry and for an object that died with a failed load.
        CObject* Object() const
        {
            return m_bits & kClassEntry ? nullptr : reinterpret_cast<CObject*>(m_bits & ~kFlags);
        }
        // Null for an object entry.
        const CRuntimeClass* Class() const
        {
            return m_bits & kClassEntry ? static_cast<const CRuntimeClass*>(Pointer()) : nullptr;
        }
        bool Owned() const { return m_bits & kOwned; }
        bool Complete() const { return m_bits & kComplete; }
        void SetOwned() { m_bits |= kOwned; }
        void SetComplete() { m_bits |= kComplete; }
        void Clear() { m_bits = 0; }

    private:
        static constexpr uintptr_t kOwned = 1, kComplete = 2, kClassEntry = 4, kFlags = 7;
        static_assert(alignof(CObject) > kFlags && alignof(CRuntimeClass) > kFlags);
        LoadEntry(const void* p, uintptr_t flags) : m_bits(reinterpret_cast<uintptr_t>(p) | flags) {}
        const void* Pointer() const { return reinterpret_cast<const void*>(m_bits & ~kFlags); }
        uintptr_t m_bits;
    };
    // The entries from number m_loadBase on; the classes of those forgotten
    // before, by number.
    std::vector<LoadEntry> m_loadMap{LoadEntry::ForObject(nullptr, false)};
    size_t m_loadBase = 0;
    std::vector<std::pair<DWORD, const CRuntimeClass*>> m_forgottenClasses;
    const CRuntimeClass* ForgottenClass(DWORD index) const;
    int m_depth = 0;
    UINT m_currentSchema = 0;
};

// Writes and reads an object that has a run-time class of its own, such as
// ar << pChord and ar >> pChord; the typed reads come with DECLARE_SERIAL.
