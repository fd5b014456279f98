#include "componentes.h"

#include "modelo_registros.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orvex {

QLabel *novoTitulo(const QString &texto)
{
    auto *rotulo = new QLabel(texto);
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    fonte.setPointSizeF(fonte.pointSizeF() * 1.3);
    rotulo->setFont(fonte);
    return rotulo;
}

QHBoxLayout *novosBotoes(QDialog *dialogo, const QString &textoVoltar, const QString &textoOk)
{
    auto *ok = new QPushButton(textoOk);
    auto *voltar = new QPushButton(textoVoltar);
    ok->setDefault(true);
    for (QPushButton *b : {ok, voltar})
        b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(ok, &QPushButton::clicked, dialogo, &QDialog::accept);
    QObject::connect(voltar, &QPushButton::clicked, dialogo, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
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
    auto *corpo = new QVBoxLayout(dialogo);
    corpo->addWidget(novoTitulo(titulo));
    corpo->addLayout(formulario);
    corpo->addLayout(botoes);
}

QTableView *novaGrade(const QString &nome)
{
    auto *grade = new QTableView;
    grade->setObjectName(nome);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setTabKeyNavigation(false);
    grade->verticalHeader()->hide();
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
    grade->horizontalHeader()->setHighlightSections(false);
    return grade;
}

void ligaGrade(QTableView *grade, ModeloRegistros *modelo)
{
    grade->setModel(modelo);
    for (int c = 0; c < modelo->colunas().size(); ++c)
        grade->setColumnWidth(c, modelo->colunas().at(c).largura);
}

} // namespace orvex
