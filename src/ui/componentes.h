#pragma once

#include <QLabel>
#include <QList>
#include <QPair>
#include <QString>

#include <utility>

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSqlRecord;
class QTableView;

namespace orvex {

class ModeloRegistros;

// Pieces every small dialog of the terminal repeats.

// The bold heading at the top of a dialog.
QLabel *novoTitulo(const QString &texto);

// A button that never takes the focus nor presses itself on Enter: the keys
// stay with the window, which decides. `nome` is its object name.
QPushButton *novoBotao(const QString &texto, const char *nome = nullptr);

// "ENTER - Ok" or `textoOk` (the default button, so Enter anywhere presses it) and the
// leave button, on the right, wired to accept and reject. Neither takes the
// focus: Enter and Esc reach them from any field.
QHBoxLayout *novosBotoes(QDialog *dialogo, const QString &textoVoltar = QStringLiteral("ESC - Voltar"),
                         const QString &textoOk = QStringLiteral("ENTER - Ok"));

// The body of a small form dialog: the heading, the fields beside their
// labels in the order given, and the buttons below.
void montaFormulario(QDialog *dialogo, const QString &titulo, const QList<std::pair<QString, QWidget *>> &campos,
                     QHBoxLayout *botoes);
// The field holds capitals (or small letters) as they are typed.
void maiusculas(QLineEdit *campo);
void minusculas(QLineEdit *campo);

// Read-only fields showing columns of one row, each after its label,
// `porLinha` of them to a line. Each field is named "edt" + its column.
class CamposDeLeitura
{
public:
    // (label, column) pairs in the order shown.
    CamposDeLeitura(const QList<QPair<QString, QString>> &rotulosEColunas, int porLinha);

    QGridLayout *layout() const { return m_layout; } // to be put in a window
    void mostra(const QSqlRecord &registro);         // an empty record clears them

private:
    QList<QPair<QString, QLineEdit *>> m_campos;
    QGridLayout *m_layout;
};

// A read-only grid of whole rows, one row chosen at a time, as the pick
// lists show them; Tab leaves it.
QTableView *novaGrade(const QString &nome = {});
// Puts a list under a grid, each column at its initial width.
void ligaGrade(QTableView *grade, ModeloRegistros *modelo);
// A cell of `coluna` whose text is cut short by the column's width shows
// the whole text as its tooltip.
void dicaQuandoCortado(QTableView *grade, int coluna);

} // namespace orvex
