#include "frmfimvenda.h"

#include "pagamentos.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "print/impressao.h"
#include "ui/componentes.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvex {

frmfimvenda::frmfimvenda(ContextoDocumentos contexto, qlonglong venda, std::optional<Pagamento> pagamento,
                         bool operandoVenda, QWidget *pai)
    : QDialog(pai)
    , m_ctx(std::move(contexto))
    , m_venda(venda)
    , m_operandoVenda(operandoVenda)
{
    setObjectName(QStringLiteral("frmfimvenda"));
    setWindowTitle(QStringLiteral("Venda finalizada"));
    auto *layout = new QVBoxLayout(this);
    auto *titulo = novoTitulo(QStringLiteral("RECEITA REALIZADA"));
    titulo->setObjectName(QStringLiteral("lbtitulo"));
    layout->addWidget(titulo);
    layout->addWidget(new QLabel(QStringLiteral("Receita Nro. ") + zeros_esquerda(venda, 6)));
    if (pagamento) {
        auto *painel = new QGridLayout;
        const std::pair<const char *, double> valores[] = {{"Valor total da venda R$", pagamento->total},
                                                           {"Pagamentos R$", pagamento->pagamentos},
                                                           {"Troco R$", pagamento->troco}};
        int i = 0;
        for (const auto &[rotulo, valor] : valores) {
            painel->addWidget(new QLabel(QString::fromUtf8(rotulo)), i, 0);
            auto *campo = new QLabel(formata_valor(valor).trimmed());
            campo->setAlignment(Qt::AlignRight);
            QFont f = campo->font();
            f.setPointSize(16);
            f.setBold(true);
            campo->setFont(f);
            painel->addWidget(campo, i++, 1);
        }
        layout->addLayout(painel);
    }
    // Each document's key is the letter its caption begins with.
    const struct {
        const char *texto;
        bool (frmfimvenda::*documento)();
    } documentos[] = {{"E - Comprovante 80mm Texto", &frmfimvenda::imprimeComprovante},
                      {"J - Guia de entrega 80mm", &frmfimvenda::imprimeGuia},
                      {"K - Vale compras 80mm", &frmfimvenda::imprimeVale},
                      {"Q - Ticket retirada", &frmfimvenda::imprimeTicket},
                      {"R - Comprovante 80mm - s/Desconto", &frmfimvenda::imprimeSemDesconto},
                      {"S - Carnê de pagamento", &frmfimvenda::imprimeCarne}};
    for (const auto &d : documentos) {
        const QString texto = QString::fromUtf8(d.texto);
        auto *botao = novoBotao(texto);
        botao->setToolTip(texto);
        connect(botao, &QPushButton::clicked, this, [this, documento = d.documento] {
            (this->*documento)();
            depoisDoDocumento();
        });
        m_botoes.insert(Qt::Key_A + (texto.at(0).unicode() - u'A'), botao);
        layout->addWidget(botao);
    }
    auto *fim = novoBotao(QStringLiteral("ENTER / ESC - FIM"), "btfim");
    connect(fim, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(fim);
}

void frmfimvenda::mostra(ContextoDocumentos contexto, qlonglong venda, std::optional<Pagamento> pagamento,
                         bool operandoVenda, QWidget *pai)
{
    frmfimvenda janela(std::move(contexto), venda, pagamento, operandoVenda, pai);
    janela.exec();
}

void frmfimvenda::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Right after a sale: the receipt the terminal always prints, once.
    if (!m_operandoVenda || m_imprimiu)
        return;
    m_imprimiu = true;
    if (m_ctx.dm.path().booleano(QStringLiteral("OX_Imprimir_Cupom_Automatico")))
        QTimer::singleShot(0, this, [this] { imprimeComprovante(); });
}

bool frmfimvenda::imprime(const Documento &documento)
{
    const auto venda = le_venda(m_ctx.dm.banco(), m_venda);
    if (!venda || !m_ctx.impressao) {
        m_ctx.interacao.alerta(QStringLiteral("Não é possível imprimir o movimento !!"));
        return false;
    }
    const ConfigTerminal &path = m_ctx.dm.path();
    OpcoesComprovante opcoes;
    opcoes.terminal = m_ctx.terminal;
    opcoes.codigoDeBarras = path.booleano(QStringLiteral("OX_Imprimir_Codigo_de_Barra_Comprovante"));
    for (int i = 0; i < 4; ++i) {
        opcoes.legendaId[i] = path.texto(QStringLiteral("idpdv%1").arg(i + 1));
        const QString termo = path.texto(QStringLiteral("OX_termo_cupom80mm_%1").arg(i + 1));
        if (!termo.isEmpty())
            opcoes.termosCupom << termo;
    }
    if (m_ctx.termo) {
        const QString termo = m_ctx.termo();
        if (!termo.trimmed().isEmpty())
            opcoes.termo = termo.split(u'\n');
    }
    return documento(*venda, m_ctx.impressao->modelo(), opcoes);
}

bool frmfimvenda::imprimeComprovante()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        const QStringList linhas = comprovante_venda(v, m, o);
        bool ok = true;
        for (int i = 0; i < copias_comprovante(v); ++i)
            ok = m_ctx.impressao->imprime_documento(linhas, true) && ok;
        return ok;
    });
}

bool frmfimvenda::imprimeCarne()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        const bool parcelas = std::any_of(v.pagamentos.begin(), v.pagamentos.end(),
                                          [](const VendaGravada::Pagamento &p) { return p.evento == PagamentoReceber; });
        if (!parcelas) {
            m_ctx.interacao.alerta(QStringLiteral("Esta receita não possui parcelamento !!"));
            return false;
        }
        return m_ctx.impressao->imprime_documento(carne_pagamento(v, m, o), true);
    });
}

bool frmfimvenda::imprimeVale()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        const QStringList linhas = vale_compras(v, m, o);
        if (linhas.isEmpty()) {
            m_ctx.interacao.alerta(QStringLiteral("Esta receita não possui vale compras !!"));
            return false;
        }
        return m_ctx.impressao->imprime_documento(linhas, true);
    });
}

bool frmfimvenda::imprimeSemDesconto()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        return m_ctx.impressao->imprime_documento(comprovante_sem_desconto(v, m, o), true);
    });
}

bool frmfimvenda::imprimeGuia()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        const QStringList linhas = guia_entrega(v, m, o);
        if (linhas.isEmpty()) {
            m_ctx.interacao.alerta(QStringLiteral("Esta venda não possui programação de entrega !"));
            return false;
        }
        return m_ctx.impressao->imprime_documento(linhas, true);
    });
}

bool frmfimvenda::imprimeTicket()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        const auto [primeiro, segundo] = ticket_retirada(v, m, o);
        // Only the first slip goes without the store header.
        return m_ctx.impressao->imprime_documento(primeiro, false) && m_ctx.impressao->imprime_documento(segundo, true);
    });
}

void frmfimvenda::depoisDoDocumento()
{
    if (m_ctx.dm.path().booleano(QStringLiteral("OX_Fechar_Tela_Documentos")))
        accept();
}

void frmfimvenda::keyPressEvent(QKeyEvent *evento)
{
    if (QPushButton *botao = m_botoes.value(evento->key())) {
        botao->click();
        return;
    }
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        accept();
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}

} // namespace orvex
