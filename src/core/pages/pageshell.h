#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quelvo::pages {

// The fixed page shell every question page is wrapped in: a one-line head with the grading
// scripts (and, for ordinary pages, the styles) and a body wrapper.
enum class Shell { Standard, Answer };

// The pieces of the head, in order. Piece 2 is the installation folder, so relative picture
// addresses in question texts resolve there through the base element.
QStringList headerPieces(Shell shell, const QString &installFolder);
QString header(Shell shell, const QString &installFolder);
QString wrapBody(const QString &body);
QString pageText(Shell shell, const QString &installFolder, const QString &body);

// Every CR LF, lone CR and lone LF becomes CR LF, and the text ends with CR LF.
QString normaliseLineBreaks(const QString &text);

// The bytes handed to the engine: normalised line breaks, UTF-8 without byte-order mark.
// UTF-8 keeps every character (also those outside GB2312 such as "²", "𠀀", "✓"); the bytes are
// served with a UTF-8 content type, which takes precedence over the charset the head's meta
// element names.
QByteArray pageBytes(const QString &text);
// The same bytes as pageBytes(pageText(shell, installFolder, body)), made without page-sized
// intermediate strings: the pieces go to UTF-8 one after another and the line breaks are
// normalised on the bytes (CR and LF bytes only ever stand for themselves in UTF-8).
QByteArray pageBytes(Shell shell, const QString &installFolder, const QString &body);
inline constexpr const char *kPageContentType = "text/html;charset=UTF-8";

// Piece 2 as this platform reports the folder: the absolute path without its leading '/',
// so that "file:///" + piece names it.
QString basePiece(const QString &installFolder);

} // namespace quelvo::pages
