#pragma once

// A shop with a sale closed by the real closing, for the tests of the past
// sales: products (one a kit), payment methods, an open shift (9) and a card
// peer that answers on cue.
#include "support/venda_teste.h"

#include "cash/turnos.h"
#include "sale/estorno_venda.h"
#include "sale/fechamento.h"

#include <QFile>

#include <deque>

namespace orvex::teste {

// A card peer that records what it is asked to reverse and answers on cue (yes by default).
class PeerRoteirizado final : public PeerPagamento
{
public:
    bool paga(LinhaPagamento &, const QString &, int) override { return true; }
    bool cancela(const LinhaPagamento &linha) override
    {
        cancelados << linha;
        if (respostas.empty())
            return true;
        const bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
    QList<LinhaPagamento> cancelados;
    std::deque<bool> respostas;
};

class ReceitasNoBanco : public VendaPorMotor
{
protected:
    void SetUp() override
    {
        VendaPorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        relogio.ajusta(QDateTime(QDate(2026, 12, 13), QTime(15, 20, 5)));
        ajusta(QStringLiteral("UPDATE path SET OX_formatroco = 'DINHEIRO'"));
        const Banco &b = dm->banco();
        executa(b, QStringLiteral("INSERT INTO sistema (codigo, filial, movimento, CUPOM_Numero_sequencial, "
                                  "CR_Numero_sequencial) VALUES (1, 2, 100, 41, 7)"));
        executa(b, QStringLiteral("INSERT INTO formas (codigo, descricao, evento) VALUES (1, 'DINHEIRO', 0), "
                                  "(2, 'CREDIARIO', 1), (3, 'CARTAO', 2)"));
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (1, 'CONSUMIDOR'), (7, 'MARIA')"));
        executa(b, QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'Ana')"));
        executa(b, QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 219)"));
        // Product 4 is a kit of two of product 3.
        executa(b, QStringLiteral("INSERT INTO produtos (codigo, descricao, marca, venda, qtde) VALUES "
                                  "(2, 'CABO', 'TEC', 10, 30), (3, 'MOUSE', 'TEC', 12, 50), (4, 'KIT MOUSE', 'TEC', 20, 0)"));
        executa(b, QStringLiteral("INSERT INTO prod1 (produto, codigo, qtde) VALUES (4, 3, 2)"));
        // A title of an earlier sale, paid in this one.
        executa(b, QStringLiteral("INSERT INTO cr (nro, documento, codigo, valor, movimento, baixado) VALUES (70, 'T70', 7, 40, 55, ?)"),
                {false});
        executa(b, QStringLiteral("INSERT INTO pdv (numero, codigo, terminal, fechou) VALUES (9, 1, 'CAIXA1', ?)"), {false});
        sessao->atendente = sessao->quem = sessao->quemfez = 1;
        sessao->nomeAtendente = sessao->nomequem = sessao->nomequemfez = QStringLiteral("Ana");
        rele();
        turno.aberto = true;
        turno.numero = 9;
        turno.quemabriu = 1;
        eletronico.definePeer(EventoPagamento::Tef, &cartao);
        altera([&](CabecalhoVenda &c) {
            c.cliente = 7;
            c.nomeCliente = QStringLiteral("MARIA");
            c.vendedor = 1;
        });
    }
    void linha(int codigo, double qtde, double valor)
    {
        LinhaVenda l;
        l.codigo = codigo;
        l.qtde = qtde;
        l.valor = l.liquidou = l.preco = valor;
        l.liquido = l.bruto = valor * qtde;
        l.marca = QStringLiteral("TEC");
        l.codigoAtendente = l.codigoVendedor = 1;
        ASSERT_TRUE(venda->gravaLinha(l));
    }
    void pagamento(const char *forma, EventoPagamento evento, double v, const QString &nsu = {})
    {
        LinhaPagamento p;
        p.forma = QString::fromLatin1(forma);
        p.evento = evento;
        p.valor = p.saldo = v;
        p.pgto = evento != EventoPagamento::Receber;
        p.venc = relogio.hoje().addMonths(1);
        p.nsu = nsu;
        ASSERT_TRUE(venda->gravaPagamento(p));
    }
    // Closes the sale in progress as the payment window's OK does.
    qlonglong fecha(double total)
    {
        TotaisFim t;
        t.bruto = t.liquido = t.total = t.pagamentos = total;
        FechamentoEmLote f(*terminal, {.venda = *venda, .turno = turno});
        const auto numero = f.fecha({}, t);
        EXPECT_TRUE(numero) << operador.mensagens.join(u'|').toStdString();
        EXPECT_TRUE(venda->encerra()); // as the payment window does: a new sale in progress
        return numero.value_or(0);
    }
    bool estorna(qlonglong numero)
    {
        operador.respostas.push_back(true); // "A venda selecionada será cancelada ?!"
        return EstornoVenda(*terminal, {.eletronico = eletronico, .turno = turno}).estorna(numero);
    }
    QString textoDoLog() const
    {
        QFile f(log->arquivoDoDia());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int contagem(const QString &sql) const { return valor(sql).toInt(); }
    double estoque(int produto) const
    {
        return valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = %1").arg(produto)).toDouble();
    }

    Turno turno;
    PeerRoteirizado cartao;
    ProcessarPagamentoEletronico eletronico;
};

} // namespace orvex::teste
