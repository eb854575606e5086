#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names on Linux are bytes, usually but not always UTF-8. These helpers
// turn them into text and back without loss, and hold the rules the folder
// browser applies to names and paths.
namespace localpath {

// Text that names exactly the file of `bytes`: valid UTF-8 is decoded; every
// byte outside it becomes the lone surrogate U+DC00 + byte, which toBytes()
// turns back into that byte. Valid UTF-8 never decodes to such a surrogate.
QString fromBytes(QByteArrayView bytes);
QByteArray toBytes(QStringView text);

// A readable form for showing a name: UTF-8, else Shift_JIS (names copied
// from Japanese Windows systems), else UTF-8 with replacement characters.
QString displayText(QByteArrayView bytes);

bool isValidUtf8(QByteArrayView bytes);

// `folder` + "/" + `name`, without doubling the separator after "/".
QByteArray childPath(QByteArrayView folder, QByteArrayView name);

// The text after the last "/", one trailing "/" dropped first; the whole
// path when it holds no "/".
QByteArray lastComponent(QByteArrayView path);

// Hidden: the name begins with ".".
bool isHiddenName(QByteArrayView name);

// A ZYR file: the last four bytes, ASCII letters upper-cased, are ".ZYR".
bool isZyrName(QByteArrayView nameOrPath);

// True when `a` sorts before `b`: ASCII letters upper-cased, then byte by
// byte as unsigned values (for UTF-8 that is code-point order).
bool lessNoCase(QByteArrayView a, QByteArrayView b);

// Ascending by lessNoCase; equal strings keep their order.
void sortNoCase(QByteArrayList& strings);

}  // namespace localpath
