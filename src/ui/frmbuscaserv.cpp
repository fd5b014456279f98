#include "frmbuscaserv.h"

#include "layout_grade.h"

#include <QBoxLayout>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace orvex {

frmbuscaserv::frmbuscaserv(const Banco &banco, const QString &pastaTrabalho, QWidget *pai)
    : DialogoBusca(QStringLiteral("Pesquisa em Serviços"), QStringLiteral("Pesquisa no cadastro de serviços"),
                   QStringLiteral("Voltar"), pai)
    , m_lista(banco)
{
    linhaBusca()->insertWidget(0, new QLabel(QStringLiteral("Procurar por:")));

    // In the order of BuscaServicos::Ordem.
    QGroupBox *ordenacao = novaOrdenacao(
        {QStringLiteral("F7 - Código"), QStringLiteral("F8 - Descrição"), QStringLiteral("F9 - Grupo / Subgrupo")},
        [this](int ordem) { ordena(BuscaServicos::Ordem(ordem)); }, &m_ordens);
    corpo()->insertWidget(2, ordenacao);

    defineModelo(&m_lista);
    m_lista.abre();
    opcaoOrdem(m_lista.ordem())->setChecked(true);
    posiciona(0);
    new LayoutGrade(grade(), QDir(pastaTrabalho).filePath(QStringLiteral("gridbuscaservf.cnf")));
}

std::optional<QSqlRecord> frmbuscaserv::escolhe(const Banco &banco, const QString &pastaTrabalho, QWidget *pai)
{
    frmbuscaserv janela(banco, pastaTrabalho, pai);
    janela.exec();
    return janela.escolhido();
}

QRadioButton *frmbuscaserv::opcaoOrdem(BuscaServicos::Ordem ordem) const
{
    return m_ordens.at(int(ordem));
}

void frmbuscaserv::textoMudou(const QString &texto)
{
    const qlonglong anterior = codigoAtual();
    reposiciona(m_lista.procura(texto), anterior);
}

void frmbuscaserv::ordena(BuscaServicos::Ordem ordem)
{
    const qlonglong anterior = codigoAtual();
    opcaoOrdem(ordem)->setChecked(true);
    m_lista.ordena(ordem);
    reposiciona(-1, anterior);
}

void frmbuscaserv::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_F7:
        ordena(BuscaServicos::Ordem::Codigo);
        break;
    case Qt::Key_F8:
        ordena(BuscaServicos::Ordem::Descricao);
        break;
    case Qt::Key_F9:
        ordena(BuscaServicos::Ordem::GrupoSubgrupo);
        break;
    case Qt::Key_F12:
        campoBusca()->clear();
        break;
    default:
        DialogoBusca::keyPressEvent(evento);
    }
}

} // namespace orvex
