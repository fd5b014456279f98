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

    auto *ordenacao = new QGroupBox(QStringLiteral("Ordenação"));
    auto *opcoes = new QHBoxLayout(ordenacao);
    for (const auto &[ordem, texto] : {std::pair{BuscaServicos::Ordem::Codigo, "F7 - Código"},
                                       std::pair{BuscaServicos::Ordem::Descricao, "F8 - Descrição"},
                                       std::pair{BuscaServicos::Ordem::GrupoSubgrupo, "F9 - Grupo / Subgrupo"}}) {
        auto *opcao = new QRadioButton(QString::fromUtf8(texto));
        opcao->setFocusPolicy(Qt::NoFocus);
        opcoes->addWidget(opcao);
        m_ordens << opcao;
        connect(opcao, &QRadioButton::clicked, this, [this, o = ordem] { ordena(o); });
    }
    opcoes->addStretch();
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

qlonglong frmbuscaserv::codigoAtual() const
{
    const int linha = linhaAtual();
    return linha < 0 ? -1 : m_lista.registro(linha).value(QStringLiteral("codigo")).toLongLong();
}

// After the list changed under the grid: the row the search gave, else the
// service that was current, else the first one.
void frmbuscaserv::mostra(int linha, qlonglong codigoAnterior)
{
    if (linha < 0)
        linha = m_lista.linhaDoCodigo(codigoAnterior);
    posiciona(linha >= 0 ? linha : 0);
}

void frmbuscaserv::textoMudou(const QString &texto)
{
    const qlonglong anterior = codigoAtual();
    mostra(m_lista.procura(texto), anterior);
}

void frmbuscaserv::ordena(BuscaServicos::Ordem ordem)
{
    const qlonglong anterior = codigoAtual();
    opcaoOrdem(ordem)->setChecked(true);
    m_lista.ordena(ordem);
    mostra(-1, anterior);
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
