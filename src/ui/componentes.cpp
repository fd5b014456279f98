/*
 * Builds the widgets the small dialogs share: a bold heading, buttons that leave the keys with the
 * window, a form body, letter-case conversion as text is typed, a grid of read-only fields showing
 * one record, and a read-only row grid bound to a ModeloRegistros. Each builder that returns a
 * widget or layout creates it without a parent; it gets one when the caller places it in a window.
 * The tooltip delegate belongs to the grid it is set on and is deleted with it.
 */
#include "componentes.h"

#include "data/funcoes.h"

#include "modelo_registros.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace orvex {

QLabel *novoTitulo(const QString &texto)
{
    auto *rotulo = new QLabel(texto);
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    // The heading is 1.3 times the label's default point size; a 9 pt font becomes 11.7 pt.
    fonte.setPointSizeF(fonte.pointSizeF() * 1.3);
    rotulo->setFont(fonte);
    return rotulo;
}

QPushButton *novoBotao(const QString &texto, const char *nome)
{
    auto *botao = new QPushButton(texto);
    if (nome)
        botao->setObjectName(QString::fromLatin1(nome));
    // With no focus and autoDefault off, the button neither takes the focus when clicked nor
    // becomes the default when focused, so Enter and Esc keep going to the window.
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setAutoDefault(false);
    return botao;
}

QHBoxLayout *novosBotoes(QDialog *dialogo, const QString &textoVoltar, const QString &textoOk)
{
    auto *ok = novoBotao(textoOk);
    auto *voltar = novoBotao(textoVoltar);
    // Because autoDefault is off on both buttons, Ok stays the default button whichever field has
    // the focus.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialogo, &QDialog::accept);
    QObject::connect(voltar, &QPushButton::clicked, dialogo, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge, Ok before the leave button.
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(voltar);
    return botoes;
}

void montaFormulario(QDialog *dialogo, const QString &titulo, const QList<std::pair<QString, QWidget *>> &campos,
                     QHBoxLayout *botoes)
{
    auto *formulario = new QFormLayout;
    for (const auto &[rotulo, campo] : campos)
        formulario->addRow(rotulo, campo);
    // Passing the dialog installs this as its top layout, and the dialog takes ownership of the
    // form, the heading and the buttons through it; Qt installs only one top layout per widget, so
    // this is called once per dialog.
    auto *corpo = new QVBoxLayout(dialogo);
    corpo->addWidget(novoTitulo(titulo));
    corpo->addLayout(formulario);
    corpo->addLayout(botoes);
}

namespace {

void convertendo(QLineEdit *campo, bool paraMaiusculas)
{
    // textEdited fires only on the operator's edits, not on setText, so the converted text written
    // back does not trigger this again; setText moves the cursor to the end, so its position is
    // put back.
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo, paraMaiusculas](const QString &texto) {
        const int cursor = campo->cursorPosition();
        campo->setText(paraMaiusculas ? texto.toUpper() : texto.toLower());
        campo->setCursorPosition(cursor);
    });
}

// The tooltip of a cell only when its text does not fit the cell.
class DicaCortado final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *evento, QAbstractItemView *vista, const QStyleOptionViewItem &opcao,
                   const QModelIndex &indice) override
    {
        // Help events other than tooltips, such as What's This, keep the base behaviour.
        if (evento->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(evento, vista, opcao, indice);
        const QString texto = indice.data(Qt::DisplayRole).toString();
        // The tooltip appears only when the text's preferred width exceeds the cell: a 180 px text
        // in a 120 px cell shows it, and a 90 px one hides any tooltip left from another cell.
        if (sizeHint(opcao, indice).width() > opcao.rect.width() && !texto.isEmpty())
            QToolTip::showText(evento->globalPos(), texto, vista);
        else
            QToolTip::hideText();
        // Returning true marks the event as handled either way.
        return true;
    }
};

} // namespace

void maiusculas(QLineEdit *campo)
{
    convertendo(campo, true);
}

void minusculas(QLineEdit *campo)
{
    convertendo(campo, false);
}

CamposDeLeitura::CamposDeLeitura(const QList<QPair<QString, QString>> &rotulosEColunas, int porLinha)
    : m_layout(new QGridLayout)
{
    for (const auto &[rotulo, coluna] : rotulosEColunas) {
        auto *campo = new QLineEdit;
        campo->setObjectName(QStringLiteral("edt") + coluna);
        campo->setReadOnly(true);
        campo->setFocusPolicy(Qt::NoFocus);
        // Labels take the even grid columns and fields the odd ones; with porLinha 2 the fourth
        // field (position 3) goes to row 1, its label to column 2 and itself to column 3.
        const int posicao = int(m_campos.size());
        m_layout->addWidget(new QLabel(rotulo), posicao / porLinha, 2 * (posicao % porLinha));
        m_layout->addWidget(campo, posicao / porLinha, 2 * (posicao % porLinha) + 1);
        m_campos.append({coluna, campo});
    }
}

void CamposDeLeitura::mostra(const QSqlRecord &registro)
{
    for (const auto &[coluna, campo] : m_campos) {
        // Money with two decimals, dates and times as the operator reads them.
        const QVariant v = registro.value(coluna);
        // A column missing from the record gives an invalid QVariant and so empty text, which is
        // how an empty record clears every field.
        QString texto = v.toString();
        // A null double shows as empty text rather than a formatted zero; null dates and times
        // come out empty from toString.
        if (!v.isNull() && v.typeId() == QMetaType::Double)
            texto = formata_valor(v.toDouble()).trimmed();
        else if (v.typeId() == QMetaType::QDate)
            texto = v.toDate().toString(formatoData);
        else if (v.typeId() == QMetaType::QTime)
            texto = v.toTime().toString(QStringLiteral("HH:mm:ss"));
        campo->setText(texto);
        // Cursor at 0 shows the beginning of text longer than the field.
        campo->setCursorPosition(0);
    }
}

QTableView *novaGrade(const QString &nome)
{
    auto *grade = new QTableView;
    grade->setObjectName(nome);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid instead of moving between its cells.
    grade->setTabKeyNavigation(false);
    grade->verticalHeader()->hide();
    // Row height is the font's line height plus 6 px.
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
    grade->horizontalHeader()->setHighlightSections(false);
    return grade;
}

void ligaGrade(QTableView *grade, ModeloRegistros *modelo)
{
    grade->setModel(modelo);
    // Widths follow the model's colunas() in column order, so the model's column list and the
    // grid's columns must match.
    for (int c = 0; c < modelo->colunas().size(); ++c)
        grade->setColumnWidth(c, modelo->colunas().at(c).largura);
}

void dicaQuandoCortado(QTableView *grade, int coluna)
{
    // Replaces any delegate already set for that column.
    grade->setItemDelegateForColumn(coluna, new DicaCortado(grade));
}

} // namespace orvex
