#pragma once

#include <QDialog>
#include <QSqlRecord>

#include <functional>
#include <optional>

class QBoxLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace orvex {

class ListaPaginada;
class ModeloRegistros;

// What the pick lists share: a title, a search field that also takes the keys
// typed on the grid, the grid over the list's rows, "ENTER - Ok" and a
// button to leave. Enter or a double click on a row chooses it; Esc and the
// leave button choose nothing.
class DialogoBusca : public QDialog
{
    Q_OBJECT

public:
    QLineEdit *campoBusca() const { return m_campo; }
    QTableView *grade() const { return m_grade; }
    QRadioButton *opcaoOrdem(int posicao) const { return m_ordens.at(posicao); }

    // The row chosen; nothing when the window was left, or when Ok found an
    // empty list.
    std::optional<QSqlRecord> escolhido() const;

protected:
    // `ultimoCaractere`: the highest character code typed on the grid that goes to the search field.
    DialogoBusca(const QString &legenda, const QString &titulo, const QString &textoVoltar, QWidget *pai,
                 char16_t ultimoCaractere = u'z');

    // The list behind the grid, owned by the subclass. A list read a page at
    // a time gets the page before its first row when the grid reaches the top.
    void defineModelo(ModeloRegistros *modelo);

    // Each change of the search field: stand on the row the text points at
    // (or refuse the text).
    virtual void textoMudou(const QString &texto) = 0;

    // Makes a row current and visible; -1 leaves the grid without a current row.
    void posiciona(int linha);
    int linhaAtual() const;
    // The `codigo` of the current row; -1 when there is none.
    qlonglong codigoAtual() const;
    // After the list changed under the grid: the row given, else the row of
    // the code that was current, else the first one.
    void reposiciona(int linha, qlonglong codigoAnterior);

    // The "Ordenação" box, one option per key and text, the option at
    // `inicial` marked. Clicking an option or pressing its key calls
    // `ordenaLista` with the option's position, and the grid stays on the
    // record it stood on.
    QGroupBox *novasOrdens(const QList<QPair<Qt::Key, QString>> &opcoes, int inicial,
                           std::function<void(int)> ordenaLista);

    void keyPressEvent(QKeyEvent *evento) override;

    QBoxLayout *linhaBusca() const { return m_linhaBusca; } // the search field's row
    QBoxLayout *corpo() const { return m_corpo; }

private:
    void ordena(int posicao);
    void pedeAnteriores(ListaPaginada *lista);

    ModeloRegistros *m_modelo = nullptr;
    QList<QRadioButton *> m_ordens;
    QList<Qt::Key> m_teclasOrdem; // in the order of m_ordens
    std::function<void(int)> m_ordena;
    QLineEdit *m_campo;
    QTableView *m_grade;
    QBoxLayout *m_linhaBusca;
    QBoxLayout *m_corpo;
    bool m_anterioresPedidos = false;
};

} // namespace orvex
