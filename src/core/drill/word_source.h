#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace clavora {

// Words of a language for the targeted drill, from the word lists a Debian system installs under
// /usr/share/dict (packages wfrench, wngerman, wamerican...). Those files hold one word per line,
// some in Latin-1, and reach several megabytes: reading is bounded and the result cached.
struct WordList {
    QString source;     // the file the words came from; empty for none
    QStringList words;  // each once, in file order
};

// The largest part of a word list file that is read: a file beyond it is read in slices spread
// over its whole length, so that a list sorted alphabetically still gives words of every letter.
inline constexpr qint64 WORD_LIST_READ_LIMIT = qint64(2) << 20;  // 2 MiB
inline constexpr int WORD_LIST_SLICES = 16;
// Words kept from one file at most.
inline constexpr int WORD_LIST_MAX_WORDS = 60000;

// The dictionary files worth trying for an interface language, best first, the system's `words`
// last. Languages without a list of their own take the one their speakers read (German for
// Luxembourgish, French for Occitan and Corsican).
QStringList word_list_files(const QString& language, const QString& dict_dir = QStringLiteral("/usr/share/dict"));

// The words of one file: lines decoded as UTF-8, a line that is not valid UTF-8 as Latin-1;
// lines that are not one word of letters (blank, with digits, an apostrophe or a space) are left
// out, as are words longer than 20 letters. A missing, unreadable or empty file gives no words.
WordList read_word_list(const QString& path);

// The first file of `word_list_files` that gives words, read once per language and directory and
// kept for the run. No words when none of them is installed.
std::shared_ptr<const WordList> cached_word_list(const QString& language,
                                                 const QString& dict_dir = QStringLiteral("/usr/share/dict"));

} // namespace clavora
