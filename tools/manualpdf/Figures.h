#pragma once
// The manual's drawings, made in code so that they always match what the program does and
// the repository needs no picture files. Each is registered as the image "figure:<name>".

#include <QSizeF>
#include <QString>

class QTextDocument;

// Registers every figure with the document (after its Markdown is read, which clears them).
void registerFigures(QTextDocument &doc);

// The size, in points, at which a registered figure is laid out; empty for an unknown name.
QSizeF figureSize(const QString &name);
