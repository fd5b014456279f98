/*
 * Runs the service pick list: the constructor adds the caption and three ordering options above
 * the grid, reads the list, stands on its first row and attaches the saved column layout. Each
 * change of the search field asks the list where the text points; F12 empties the field, which
 * comes back as an empty search.
 */
#include "frmbuscaserv.h"

#include "layout_grade.h"

#include <QBoxLayout>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace orvex {

frmbuscaserv::frmbuscaserv(const Banco &banco, const QString &pastaTrabalho, QWidget *pai)
    : DialogoBusca(QStringLiteral("Pesquisa em Serviços"), QStringLiteral("Pesquisa no cadastro de serviços"),
                   QStringLiteral("Voltar"), pai)
    , m_lista(banco)
{
    linhaBusca()->insertWidget(0, new QLabel(QStringLiteral("Procurar por:")));

    // In the order of BuscaServicos::Ordem.
    QGroupBox *ordenacao = novasOrdens({{Qt::Key_F7, QStringLiteral("F7 - Código")},
                                        {Qt::Key_F8, QStringLiteral("F8 - Descrição")},
                                        {Qt::Key_F9, QStringLiteral("F9 - Grupo / Subgrupo")}},
                                       m_lista.posicaoOrdem(), [this](int ordem) { m_lista.ordenaPor(ordem); });
    corpo()->insertWidget(2, ordenacao);

    defineModelo(&m_lista);
    m_lista.abre();
    posiciona(0);
    new LayoutGrade(grade(), QDir(pastaTrabalho).filePath(QStringLiteral("gridbuscaservf.cnf")));
}

std::optional<QSqlRecord> frmbuscaserv::escolhe(const Banco &banco, const QString &pastaTrabalho, QWidget *pai)
{
    frmbuscaserv janela(banco, pastaTrabalho, pai);
    janela.exec();
    return janela.escolhido();
}

void frmbuscaserv::textoMudou(const QString &texto)
{
    const qlonglong anterior = codigoAtual();
    // The code current before the search lets reposiciona stay on that record when procura gives
    // no row, and fall back to the first row only when the record is gone from the list.
    reposiciona(m_lista.procura(texto), anterior);
}

void frmbuscaserv::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_F12)
        campoBusca()->clear();
    else
        DialogoBusca::keyPressEvent(evento);
}

} // namespace orvex
