#pragma once

#include <QLabel>
#include <QList>
#include <QString>

#include <utility>

class QDialog;
class QHBoxLayout;
class QTableView;

namespace orvex {

class ModeloRegistros;

// Pieces every small dialog of the terminal repeats.

// The bold heading at the top of a dialog.
QLabel *novoTitulo(const QString &texto);

// "ENTER - Ok" or `textoOk` (the default button, so Enter anywhere presses it) and the
// leave button, on the right, wired to accept and reject. Neither takes the
// focus: Enter and Esc reach them from any field.
QHBoxLayout *novosBotoes(QDialog *dialogo, const QString &textoVoltar = QStringLiteral("ESC - Voltar"),
                         const QString &textoOk = QStringLiteral("ENTER - Ok"));

// The body of a small form dialog: the heading, the fields beside their
// labels in the order given, and the buttons below.
void montaFormulario(QDialog *dialogo, const QString &titulo, const QList<std::pair<QString, QWidget *>> &campos,
                     QHBoxLayout *botoes);

// A read-only grid of whole rows, one row chosen at a time, as the pick
// lists show them; Tab leaves it.
QTableView *novaGrade(const QString &nome = {});
// Puts a list under a grid, each column at its initial width.
void ligaGrade(QTableView *grade, ModeloRegistros *modelo);

} // namespace orvex
