#pragma once

#include "cash/caixa_teste.h"

#include "cash/resumo_caixa.h"
#include "data/funcoes.h"
#include "print/grafico.h"
#include "print/relatorio_grafico.h"

#include <QDir>

namespace orvex::teste {

// Records the graphic documents shown instead of printed.
class VisualizacaoGravada final : public Visualizacao
{
public:
    // Only report documents are kept; any other graphic document passes without a trace.
    void visualiza(const DocumentoGrafico &documento) override
    {
        if (const auto *r = dynamic_cast<const DocumentoRelatorio *>(&documento))
            relatorios << r->relatorios();
    }
    // Grows by each report of each previewed document, so one F7 preview of one report leaves a
    // size of 1.
    QList<RelatorioGrafico> relatorios;
};

// Shift 7 after a morning's work, on top of CaixaNoBanco: sales in cash,
// cheque and on account, two cancelled sales with their reversals, a
// title and an agreement payment received, change given, items taken out
// of sales in progress, and a reinforcement, a withdrawal and an expense
// made through the cash operations. DINHEIRO and CHEQUE go to the cash
// book (event 0), CREDIARIO does not.
//
//   DINHEIRO  10 + 25 − 25 + 15 − 15 + 40 + 12 + 100 − 80 =  82
//   CREDIARIO 20                                           =  20
//   CHEQUE    50 − 80                                      = −30
class TurnoComMovimentos : public CaixaNoBanco
{
protected:
    void SetUp() override
    {
        CaixaNoBanco::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Built after the base SetUp because it needs the terminal's path, the temporary folder
        // and the operator; passing visualizacao makes previews land in relatorios.
        grafica = std::make_unique<ImpressaoGrafica>(terminal->path(), pasta.path(), visualizacao, operador);
        // Every method so far goes to the cash book; CREDIARIO is inserted afterwards with event
        // 1, so it alone stays out.
        executa(QStringLiteral("UPDATE formas SET evento = 0"));
        executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento) VALUES (3, 'CREDIARIO', 1)"));
        executa(QStringLiteral("UPDATE sistema SET ccvenda = 8"));
        // The methods and sistema just changed, so the terminal reloads before any posting reads
        // them.
        ASSERT_NO_FATAL_FAILURE(rele());
        executa(QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (7, 'MARIA'), (8, 'JOSE')"));
        // Product 3 is marked deleted, so it must not show among the cancelled sales' products
        // even though sale 103 lists it.
        executa(QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, un, marca, apagado) VALUES "
                               "(1, 'C1', 'CABO USB', 'UN', 'ACME', ?), (2, 'M2', 'MOUSE OPTICO', 'PC', 'LOGI', ?), "
                               "(3, 'V3', 'PRODUTO APAGADO', 'UN', '', ?)"),
                {false, false, true});
        struct Venda {
            int numero, turno;
            double total;
            bool estornado;
        } const vendas[] = {{101, 7, 30, false}, {102, 7, 50, false}, {103, 7, 25, true}, {104, 7, 15, true}, {105, 8, 50, true}};
        for (const Venda &v : vendas)
            executa(QStringLiteral("INSERT INTO cupom (numero, Turno_Numero, total, estornado, nome_cliente) VALUES (?, ?, ?, ?, 'MARIA')"),
                    {v.numero, v.turno, v.total, v.estornado});
        // Cancelled sales: CABO twice, MOUSE once, the deleted product and another shift's sale.
        executa(QStringLiteral("INSERT INTO cupom1 (numero, codigo, qtde) VALUES (103, 1, 1), (103, 3, 2), (103, 2, 1), "
                               "(104, 1, 2), (105, 1, 5), (101, 2, 3)"));
        // movimentocaixa 60 and 61 match the movement numbers of the RECEBIMENTO and CONVENIO rows
        // below, tying each receipt to its title or account.
        executa(QStringLiteral("INSERT INTO cr (nome, movimentocaixa) VALUES ('JOSE', 60)"));
        executa(QStringLiteral("INSERT INTO ficha (codigo, movimentocaixa) VALUES (7, 61)"));
        struct Linha {
            const char *hora;
            int status;
            const char *forma;
            double entrada, saida;
            int cupom, evento, movimento;
            const char *descricao;
        } const linhas[] = {
            {"08:00:00", 1, "DINHEIRO", 10, 0, 101, 0, 50, ""},
            {"08:00:01", 30, "CREDIARIO", 20, 0, 101, 1, 50, ""},
            {"08:01:00", 1, "CHEQUE", 50, 0, 102, 0, 51, ""},
            {"08:02:00", 1, "DINHEIRO", 25, 0, 103, 0, 52, ""},
            {"08:03:00", 20, "DINHEIRO", 0, 3, 103, 0, 52, "TROCO"},
            {"08:04:00", 1, "DINHEIRO", 15, 0, 104, 0, 54, ""},
            {"08:05:00", 2, "DINHEIRO", 40, 0, 0, 0, 60, "RECEBIMENTO"},
            {"08:06:00", 7, "DINHEIRO", 12, 0, 0, 0, 61, "CONVENIO"},
            {"08:07:00", 99, "DINHEIRO", 0, 25, 103, 0, 55, "ESTORNO"},
            {"08:08:00", 99, "DINHEIRO", 0, 15, 104, 0, 56, "ESTORNO"},
        };
        // Every row goes to shift 7 on the same date, serial and operator; the table supplies the
        // columns that differ.
        for (const Linha &l : linhas)
            executa(QStringLiteral("INSERT INTO pdv1 (numero, serie, coo, terminal, data, hora, entrada, saida, status, forma, "
                                   "cupom, evento, movimento, operador, descricao) "
                                   "VALUES (7, '192.168.0.7', '', 'CAIXA1', ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                    {QDate(2026, 12, 13), QTime::fromString(QString::fromLatin1(l.hora), QStringLiteral("HH:mm:ss")),
                     l.entrada, l.saida, l.status, QString::fromLatin1(l.forma), l.cupom, l.evento, l.movimento,
                     QString::fromLatin1(l.descricao)});
        // Another shift's movement counts nowhere here.
        executa(QStringLiteral("INSERT INTO pdv1 (numero, entrada, saida, status, forma, evento) VALUES (8, 500, 0, 1, 'DINHEIRO', 0)"));
        // Two rows for shift 7 worth 1 × 10 + 2 × 5,5 = 21, and a third of shift 8 that must stay
        // out.
        executa(QStringLiteral("INSERT INTO pdv2 (numero, codigo, qtde, valor, data, hora, operador) VALUES "
                               "(7, 1, 1, 10, ?, ?, 1), (7, 2, 2, 5.5, ?, ?, 1), (8, 1, 9, 10, ?, ?, 1)"),
                {QDate(2026, 12, 13), QTime(8, 10), QDate(2026, 12, 13), QTime(8, 11), QDate(2026, 12, 13), QTime(8, 12)});
        // Movements 41 to 43, at 08:30:15.
        ASSERT_TRUE(movimentos->suprimento({QStringLiteral("100,00"), QStringLiteral("DINHEIRO"), QStringLiteral("TROCO"), {}}));
        // The reinforcement brings DINHEIRO in by 100 and this withdrawal takes 80 out, the −80 of
        // the DINHEIRO sum above.
        ASSERT_TRUE(movimentos->sangria({QStringLiteral("80,00"), QStringLiteral("DINHEIRO"), {}, QStringLiteral("S1")}));
        // The expense is paid in CHEQUE, so CHEQUE ends at 50 − 80 = −30.
        ASSERT_TRUE(movimentos->despesa({QStringLiteral("80,00"), QStringLiteral("CHEQUE"), QStringLiteral("LANCHE"), QStringLiteral("NF 1")}));
        // Gives the shift its opening at 07:55, before every movement, which the window shows as
        // its opening time.
        executa(QStringLiteral("UPDATE pdv SET dti = ?, hi = ?, loja = 2, caixa = 3"), {QDate(2026, 12, 13), QTime(7, 55)});
        // Messages from the postings above are dropped, so a test reads only its own.
        operador.mensagens.clear();
        // Prints made by the postings are removed, so a test counts only the documents it prints.
        ASSERT_TRUE(QDir().mkpath(captura.pasta()));
        for (const QString &f : impressos())
            QFile::remove(captura.pasta() + u'/' + f);
        // The evening clock lies after every movement of the shift.
        relogio.ajusta(QDateTime(QDate(2026, 12, 13), QTime(18, 0, 5)));
        sessao->quemfez = 2; // the supervisor who let the summary open
    }

    void modoDetalhado()
    {
        // A confignf row with the detailed flag on turns the shift's closing into its detailed
        // form.
        executa(QStringLiteral("INSERT INTO confignf (OX_Lancar_Turno_detalhado) VALUES (?)"), {true});
    }
    ExtrasResumo extras(std::function<void(int)> verVenda = {})
    {
        // An empty verVenda is the default, for tests that do not look sales up.
        return ExtrasResumo{.turnos = *turnos, .turno = turno, .grafica = *grafica, .verVenda = std::move(verVenda)};
    }
    // Σ (entrada − saida) of the rows of `tabela` per method (the shift's
    // for `pdv1`, change left out), as "FORMA|0,00".
    QStringList saldosPorForma(const QString &tabela = QStringLiteral("pdv1"))
    {
        // Only pdv1 is limited to shift 7 with status 20, the change, left out; any other table is
        // summed whole.
        const QString onde = tabela == u"pdv1" ? QStringLiteral(" WHERE numero = 7 AND status <> 20") : QString();
        QStringList l;
        for (const QString &r : linhas(QStringLiteral("SELECT forma, SUM(entrada - saida) FROM %1%2 GROUP BY forma ORDER BY forma")
                                           .arg(tabela, onde))) {
            const QStringList partes = r.split(u'|');
            // The sum comes back as text from linhas; it is turned into a number and formatted, so
            // CHEQUE's 50 − 80 reads "CHEQUE|-30,00".
            l << partes.at(0) + u'|' + formata_valor(partes.at(1).toDouble()).trimmed();
        }
        return l;
    }

    VisualizacaoGravada visualizacao;
    std::unique_ptr<ImpressaoGrafica> grafica;
};

} // namespace orvex::teste
