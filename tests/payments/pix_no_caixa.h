#pragma once

// The PIX tests' counter: a terminal whose PIX goes to the provider's
// stand-in (Banco do Brasil's profile), a sale of 87,35 in the payment
// window's logic, and an operator acting on the PIX window as it runs.
#include "pix_teste.h"

#include "sale/fim_teste.h"
#include "support/venda_teste.h"

#include "data/dm.h"
#include "payments/frmpix.h"
#include "payments/pix_servico.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace orvex::teste {

inline constexpr double valorPix = 87.35;

// The PIX window open now, if any.
inline frmpix *janelaPix()
{
    return qobject_cast<frmpix *>(QApplication::activeModalWidget());
}

// The window free for the next key, showing `texto` when one is given.
inline bool pronta(const QString &texto = {})
{
    frmpix *j = janelaPix();
    return j && !j->fluxo().ocupado() && !j->fluxo().fechado() &&
           (texto.isEmpty() || j->painelMensagem()->text() == texto);
}

// What the operator does while the window runs: steps in order, each once
// its condition holds, checked by a timer. A step never waits inside its
// callback, which may sit on top of the window's own wait for the provider.
class Passos
{
public:
    Passos()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_rodando || m_passos.isEmpty() || !m_passos.first().first())
                return;
            m_rodando = true;
            const auto acao = m_passos.takeFirst().second;
            acao();
            m_rodando = false;
        });
        m_timer.start(5);
    }
    Passos &quando(std::function<bool()> condicao, std::function<void()> acao)
    {
        m_passos.append({std::move(condicao), std::move(acao)});
        return *this;
    }
    bool cumpridos() const { return m_passos.isEmpty(); }

private:
    QTimer m_timer;
    QList<QPair<std::function<bool()>, std::function<void()>>> m_passos;
    bool m_rodando = false;
};

class PixNoCaixa : public VendaPorMotor
{
protected:
    void SetUp() override
    {
        VendaPorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        ASSERT_TRUE(sim.inicia(&erro)) << erro.toStdString();
        // Banco do Brasil's profile (a PKCS#12 certificate), pointed at the stand-in.
        ajusta(QStringLiteral("UPDATE path SET pix_psp_atual = 1, pix_URL_Base = ?, pix_URL_Token = ?, pix_CA_PSP = ?, "
                              "Pix_PSPBB_Chave = '11222333000181', pix_PSPBB_ClienteID = 'orvex', "
                              "pix_PSPBB_ClientSecret = 'segredo', pix_PSPBB_arq_PFX = ?, pix_PSPBB_Senha = ?, "
                              "pix_nomerecebedor = 'Padaria São João', pix_cidade = 'Curitiba', pix_cep = '80000-000', "
                              "pix_timeout_cobranca = 300, pix_QRCode = 0, pix_TimeOut = 5"),
               {sim.urlBase(), sim.urlToken(), sim.ac(), certificado_teste().pfx, certificado_teste().senha});
        const Banco &b = dm->banco();
        executa(b, QStringLiteral("INSERT INTO sistema (codigo, juro) VALUES (1, 0)"));
        executa(b, QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho) VALUES "
                                  "(1, 'DINHEIRO', 0, 'D'), (9, 'PIX', 9, 'X')"));
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome, cnpj) VALUES (1, 'CONSUMIDOR', NULL), "
                                  "(9, 'MARIA SOUZA', '529.982.247-25')"));
        rele();
        dialogos.venda = venda.get();
        servico = std::make_unique<ServicoPix>(*terminal, TemposPix{1000, 40, 40, 40});
        servico->defineVenda(venda.get());
        eletronico.definePeer(EventoPagamento::Pix, servico.get());
    }
    std::unique_ptr<FimDeVenda> fim()
    {
        PedidoFechamento pedido;
        pedido.valorOperacao = valorPix;
        auto f = std::make_unique<FimDeVenda>(
            *terminal, ExtrasFim{.venda = *venda, .dialogos = dialogos, .eletronico = eletronico, .fechamento = &fechamento},
            pedido);
        f->ativa();
        f->atalho(u'X');
        f->entra(valorPix);
        return f;
    }
    LinhaPagamento linhaPix() const
    {
        for (const LinhaPagamento &p : venda->pagamentos())
            if (p.evento == EventoPagamento::Pix)
                return p;
        return {};
    }
    int linhasPix(const QString &txid) const
    {
        auto q = dm->local().consulta(QStringLiteral("SELECT COUNT(*) FROM pix WHERE NSU = ? AND operacao = 3"), {txid});
        return q && q->next() ? q->value(0).toInt() : -1;
    }
    // The window's message panel reaches `texto`.
    static bool espera(QDialog *janela, const QString &texto)
    {
        auto *pix = qobject_cast<frmpix *>(janela);
        return pix && QTest::qWaitFor([&] { return pix->painelMensagem()->text() == texto; }, 5000);
    }

    PixTeste sim;
    DialogosFalsos dialogos;
    ProcessarPagamentoEletronico eletronico;
    FechamentoFalso fechamento;
    std::unique_ptr<ServicoPix> servico;
};

} // namespace orvex::teste
