#pragma once

#include <QLabel>
#include <QString>

class QDialog;
class QHBoxLayout;

namespace orvex {

// Pieces every small dialog of the terminal repeats.

// The bold heading at the top of a dialog.
QLabel *novoTitulo(const QString &texto);

// "ENTER - Ok" (the default button, so Enter anywhere presses it) and the
// leave button, on the right, wired to accept and reject. Neither takes the
// focus: Enter and Esc reach them from any field.
QHBoxLayout *novosBotoes(QDialog *dialogo, const QString &textoVoltar = QStringLiteral("ESC - Voltar"));

} // namespace orvex
