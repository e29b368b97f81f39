#pragma once
// Reads tunes in ABC notation (headers X, T, C, M, L, Q, K; notes with their
// accidentals, octaves and lengths, rests, bar lines and repeats, broken
// rhythm, triplets, chords, ties and voices) into new sections of a
// document: one section a tune, one part a voice, each part a copy of the
// current instrument with the notes on its courses. What lies outside that
// set is skipped with a warning. A file that cannot be read changes nothing.
#include "framework/core/CString.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CPellarkDoc;

class CAbcImport {
public:
    // The open-file prompt: fills the path and answers true, or false on cancel.
    using FileChooser = std::function<bool(const char* pattern, const char* title, std::string& path)>;
    static constexpr int kMaxChordNotes = 16;
    // A file this long is no tune collection.
    static constexpr std::size_t kMaxFileBytes = std::size_t(8) << 20;

    explicit CAbcImport(CPellarkDoc* document) : m_document(document) {}

    // Asks for the ".abc" file and appends the sections it reads; the number
    // of sections added, 0 when cancelled or when the file was refused.
    int Import();
    int ImportFile(const std::string& path);
    int ImportText(const std::string& text, const std::string& name);

    FileChooser m_chooseFile;
    const CString& LastError() const { return m_error; }
    // What was skipped, one line each.
    const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    int Fail(const CString& message);

    CPellarkDoc* m_document;
    CString m_error;
    std::vector<std::string> m_warnings;
};
