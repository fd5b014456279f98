// The shift summary on both engines: its figures, the cancellations, the
// 40-column print against its golden file, the A4 report, and the closing of
// the shift in summary and in detailed mode, once only.
#include "cash/resumo_teste.h"

#include "cash/impressao_resumo.h"
#include "print/documento.h"

#include <QFile>

using namespace orvex;
using namespace orvex::teste;

namespace {

QByteArray dourado(const char *arquivo)
{
    QFile f(QStringLiteral(ORVEX_DADOS_CAIXA "/") + QString::fromLatin1(arquivo));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo;
    return f.readAll();
}

QStringList formas(const ResumoTurno &r)
{
    QStringList l;
    for (const TotalForma &f : r.formas)
        l << f.forma + u'|' + formata_valor(f.valor).trimmed();
    return l;
}

QStringList operacoes(const ResumoTurno &r)
{
    QStringList l;
    for (const TotalOperacao &o : r.operacoes)
        l << QString::number(o.status) + u'|' + o.descricao + u'|' + formata_valor(o.valor).trimmed();
    return l;
}

} // namespace

using ResumoDoTurno = TurnoComMovimentos;

TEST_P(ResumoDoTurno, FigurasListasECancelamentos)
{
    QString erro;
    const auto r = carrega_resumo(*banco, 7, &erro);
    ASSERT_TRUE(r) << erro.toStdString();
    EXPECT_EQ(r->numero(), 7);
    EXPECT_EQ(r->turno.value(QStringLiteral("nome")).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(formas(*r), QStringList({QStringLiteral("DINHEIRO|82,00"), QStringLiteral("CREDIARIO|20,00"),
                                       QStringLiteral("CHEQUE|-30,00")}));
    EXPECT_EQ(operacoes(*r), QStringList({QStringLiteral("1|Vendas|100,00"), QStringLiteral("30|Venda a prazo|20,00"),
                                          QStringLiteral("2|Recebimento de conta|40,00"),
                                          QStringLiteral("7|Recebimento de Convenio|12,00"),
                                          QStringLiteral("99|ESTORNO/CANCELAMENTO|-40,00"),
                                          QStringLiteral("5|SUPRIMENTO|100,00"), QStringLiteral("21|SANGRIA|-160,00")}));
    const FigurasTurno &f = r->figuras;
    EXPECT_DOUBLE_EQ(f.entradas, 272);
    EXPECT_DOUBLE_EQ(f.saidas, 200);
    EXPECT_DOUBLE_EQ(f.saldo, 72);
    EXPECT_DOUBLE_EQ(f.vendas, 120);
    EXPECT_DOUBLE_EQ(f.outras, -48);
    EXPECT_DOUBLE_EQ(f.vendas + f.outras, f.saldo);
    // Change is nowhere, not even in the list; the operator's name and the kind's text come with each row.
    ASSERT_EQ(r->movimentos.size(), 12);
    for (const QSqlRecord &m : r->movimentos)
        EXPECT_NE(m.value(QStringLiteral("status")).toInt(), 20);
    EXPECT_EQ(r->movimentos.first().value(QStringLiteral("nome_operador")).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(r->movimentos.at(1).value(QStringLiteral("desc_operacao")).toString(), QStringLiteral("Venda a prazo"));

    const auto c = carrega_cancelamentos(*banco, 7, &erro);
    ASSERT_TRUE(c) << erro.toStdString();
    // CABO in two cancelled sales is one line; the deleted product and the other shift's sale are not there.
    ASSERT_EQ(c->produtos.size(), 2);
    EXPECT_EQ(c->produtos.at(0).descricao, QStringLiteral("CABO USB"));
    EXPECT_DOUBLE_EQ(c->produtos.at(0).qtde, 3);
    EXPECT_EQ(c->produtos.at(0).classe, QStringLiteral("ACME"));
    EXPECT_EQ(c->produtos.at(1).ref, QStringLiteral("M2"));
    EXPECT_DOUBLE_EQ(c->produtos.at(1).qtde, 1);
    EXPECT_EQ(c->receitas, 2);
    EXPECT_DOUBLE_EQ(c->valorReceitas, 40);
    ASSERT_EQ(c->itens.size(), 2);
    EXPECT_EQ(c->itens.at(1).value(QStringLiteral("descricao")).toString(), QStringLiteral("MOUSE OPTICO"));
    EXPECT_DOUBLE_EQ(c->valorItens, 21);

    // A shift with nothing cancelled and no movement; a shift that does not exist.
    executa(QStringLiteral("INSERT INTO pdv (numero, codigo, terminal, fechou) VALUES (9, 1, 'CAIXA9', ?)"), {false});
    const auto vazio = carrega_cancelamentos(*banco, 9);
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->receitas, 0);
    EXPECT_DOUBLE_EQ(vazio->valorReceitas, 0);
    EXPECT_TRUE(vazio->itens.isEmpty());
    EXPECT_DOUBLE_EQ(vazio->valorItens, 0);
    const auto semMovimento = carrega_resumo(*banco, 9);
    ASSERT_TRUE(semMovimento);
    EXPECT_TRUE(semMovimento->formas.isEmpty());
    EXPECT_DOUBLE_EQ(semMovimento->figuras.saldo, 0);
    EXPECT_FALSE(carrega_resumo(*banco, 99, &erro));
    EXPECT_TRUE(erro.isEmpty());
}

// The print of the summary window with its details, byte for byte; without
// them it stops after the totals per method; the browser's has no terminal
// line and stops after the operations.
TEST_P(ResumoDoTurno, Impressao40ColunasComoODourado)
{
    const auto r = carrega_resumo(*banco, 7);
    const auto c = carrega_cancelamentos(*banco, 7);
    ASSERT_TRUE(r && c);
    const QStringList completo = resumo_terminal(*r, *c, QStringLiteral("CAIXA1"), relogio.agora(), true);
    EXPECT_EQ(bytes_das_linhas(completo), dourado("resumo_terminal.prn"));

    const int totais = int(completo.indexOf(QStringLiteral("   CHEQUE                       -30,00"))) + 3;
    EXPECT_EQ(resumo_terminal(*r, *c, QStringLiteral("CAIXA1"), relogio.agora(), false), completo.mid(0, totais));
    QStringList fechamento = completo.mid(0, int(completo.indexOf(QStringLiteral("   Outras operacoes R$ ->         -48,00"))) + 1);
    fechamento.removeAt(3);
    EXPECT_EQ(resumo_fechamento(*r, relogio.agora()), fechamento);

    // Through the terminal: under the store header, on the receipt printer.
    ResumoCaixa resumo(*terminal, extras());
    ASSERT_TRUE(resumo.carrega());
    ASSERT_TRUE(resumo.imprime80mm(true));
    ASSERT_EQ(impressos().size(), 1);
    EXPECT_TRUE(impresso(0).contains(dourado("resumo_terminal.prn")));
    EXPECT_TRUE(impresso(0).contains("Loja Boa"));
}

TEST_P(ResumoDoTurno, RelatorioGraficoVisualizadoComPreview)
{
    ajusta(QStringLiteral("UPDATE path SET preview = ?"), {true});
    ResumoCaixa resumo(*terminal, extras());
    ASSERT_TRUE(resumo.carrega());
    ASSERT_TRUE(resumo.imprimeGrafico());
    ASSERT_EQ(visualizacao.relatorios.size(), 1);
    const RelatorioGrafico &g = visualizacao.relatorios.first();
    EXPECT_EQ(g.titulo, QStringLiteral("R E S U M O   D E   T E R M I N A L"));
    EXPECT_EQ(g.fantasia, QStringLiteral("Loja Boa"));
    EXPECT_EQ(g.texto, QStringList({QStringLiteral("DINHEIRO                      82,00"),
                                    QStringLiteral("CREDIARIO                     20,00"),
                                    QStringLiteral("CHEQUE                       -30,00")}));
    ASSERT_EQ(g.totais.size(), 1);
    EXPECT_EQ(g.totais.first().legenda, QStringLiteral("Valor total R$"));
    EXPECT_EQ(g.totais.first().valor, QStringLiteral("72,00"));
    QStringList cabecalho;
    for (const LinhaCampos &linha : g.cabecalho)
        for (const CampoRelatorio &c : linha)
            cabecalho << c.legenda + c.valor;
    EXPECT_EQ(cabecalho, QStringList({QStringLiteral("Loja.:2"), QStringLiteral("Cx.:3"), QStringLiteral("Data.:13/12/2026"),
                                      QStringLiteral("Página:"), QStringLiteral("Abertura.:13/12/2026"),
                                      QStringLiteral("Hora.:07:55:00"), QStringLiteral("Operador.:1 Ana"),
                                      QStringLiteral("Detalhamento dos valores em caixa")}));
    EXPECT_TRUE(impressos().isEmpty());
}

// Summary mode: one closing withdrawal per cash-book method, the negative
// one as it is, under one closing document; the drawer's methods end at
// zero, the cash book receives what left it, and the shift keeps the totals
// seen when the summary opened. A second closing changes nothing.
TEST_P(ResumoDoTurno, FechamentoResumidoUmaVezSo)
{
    ResumoCaixa resumo(*terminal, extras());
    ASSERT_TRUE(resumo.carrega());
    operador.respostas = {true, true};
    ASSERT_TRUE(resumo.encerra(false));
    EXPECT_EQ(operador.mensagens, QStringList({QStringLiteral("Deseja fechar o caixa ?!"), QStringLiteral("Imprimir resumo ?!")}));
    ASSERT_EQ(impressos().size(), 1);
    EXPECT_FALSE(impresso(0).contains("R E S U M O   D E  L A N C A M E N T O S"));

    EXPECT_EQ(linhas(QStringLiteral("SELECT coo, data, hora, entrada, saida, status, forma, cupom, evento, movimento, operador, "
                                    "descricao FROM pdv1 WHERE hora = '18:00:05' ORDER BY movimento")),
              QStringList({QStringLiteral("000044|2026-12-13|18:00:05|0|82|21|DINHEIRO|0|0|45|1|"),
                           QStringLiteral("000044|2026-12-13|18:00:05|0|-30|21|CHEQUE|0|0|46|1|")}));
    EXPECT_EQ(saldosPorForma(), QStringList({QStringLiteral("CHEQUE|0,00"), QStringLiteral("CREDIARIO|20,00"),
                                             QStringLiteral("DINHEIRO|0,00")}));
    // The cash book's description is cut to its column.
    EXPECT_EQ(linhas(sqlCaixa).mid(4),
              QStringList({QStringLiteral("NULL|2026-12-13|18:00:05|SANGRIA FECHAMENTO D|NULL|82|0|DINHEIRO|45|45|81|CAIXA1|"
                                          "INCLUSÃO|BALCAO|3|192.168.0.7|1|NULL|NULL"),
                           QStringLiteral("NULL|2026-12-13|18:00:05|SANGRIA FECHAMENTO D|NULL|-30|0|CHEQUE|46|46|81|CAIXA1|"
                                          "INCLUSÃO|BALCAO|3|192.168.0.7|1|NULL|NULL")}));
    const QString fechado = QStringLiteral("2026-12-13|18:00:05|272|200|72|1");
    const QString sqlPdv = QStringLiteral("SELECT dtf, hf, entrada, saida, saldo, CASE WHEN fechou THEN 1 ELSE 0 END FROM pdv");
    EXPECT_EQ(linhas(sqlPdv), QStringList{fechado});
    EXPECT_TRUE(linhasDoLog().contains(QStringLiteral(":TURNO 7 FECHADO EM 13/12/2026 18:00:05 SALDO R$ 72,00:")));
    EXPECT_FALSE(QFile::exists(QDir(dm->pastaTrabalho()).filePath(QStringLiteral("temp/turno_000000007.txt"))));

    // Again, from a summary read before the first closing: refused whole.
    relogio.ajusta(QDateTime(QDate(2026, 12, 13), QTime(18, 30)));
    operador.mensagens.clear();
    operador.respostas = {true, false};
    const int pdv1 = valor(QStringLiteral("SELECT count(*) FROM pdv1")).toInt();
    const int caixa = valor(QStringLiteral("SELECT count(*) FROM caixa")).toInt();
    EXPECT_FALSE(resumo.encerra(false));
    EXPECT_EQ(operador.mensagens.value(2), QStringLiteral("O turno 7 já foi fechado !"));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM pdv1")).toInt(), pdv1);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM caixa")).toInt(), caixa);
    EXPECT_EQ(linhas(sqlPdv), QStringList{fechado});
}

// Detailed mode: every cash-book movement of the shift copied to the cash
// book with whom it was for; no withdrawal is added to the shift.
TEST_P(ResumoDoTurno, FechamentoDetalhadoCopiaOsMovimentosDoCaixa)
{
    modoDetalhado();
    const int pdv1 = valor(QStringLiteral("SELECT count(*) FROM pdv1")).toInt();
    ResumoCaixa resumo(*terminal, extras());
    ASSERT_TRUE(resumo.carrega());
    operador.respostas = {true, false};
    ASSERT_TRUE(resumo.encerra(false));
    EXPECT_TRUE(impressos().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM pdv1")).toInt(), pdv1);
    EXPECT_EQ(linhas(QStringLiteral("SELECT data, hora, descricao, documento, entrada, saida, forma, movimento, movimentocaixa, "
                                    "terminal, status, origem, caixa, serial, operador, cc, cupom FROM caixa WHERE id = 99 "
                                    "ORDER BY hora, movimento")),
              QStringList({QStringLiteral("2026-12-13|08:00:00|MARIA|101|10|0|DINHEIRO|50|50|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|101"),
                           QStringLiteral("2026-12-13|08:01:00|MARIA|102|50|0|CHEQUE|51|51|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|102"),
                           QStringLiteral("2026-12-13|08:02:00|MARIA|103|25|0|DINHEIRO|52|52|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|103"),
                           QStringLiteral("2026-12-13|08:04:00|MARIA|104|15|0|DINHEIRO|54|54|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|104"),
                           QStringLiteral("2026-12-13|08:05:00|RECEBIMENTO JOSE|0|40|0|DINHEIRO|60|60|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|0"),
                           QStringLiteral("2026-12-13|08:06:00|CONVENIO MARIA|0|12|0|DINHEIRO|61|61|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|0"),
                           QStringLiteral("2026-12-13|08:07:00|ESTORNO|103|0|25|DINHEIRO|55|55|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|103"),
                           QStringLiteral("2026-12-13|08:08:00|ESTORNO|104|0|15|DINHEIRO|56|56|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|104"),
                           QStringLiteral("2026-12-13|08:30:15|TROCO|0|100|0|DINHEIRO|41|41|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|0"),
                           QStringLiteral("2026-12-13|08:30:15||0|0|80|DINHEIRO|42|42|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|0"),
                           QStringLiteral("2026-12-13|08:30:15|LANCHE|0|0|80|CHEQUE|43|43|CAIXA1|INCLUSAO|OX|4|192.168.0.7|2|8|0")}));
    // The copies add up, method by method, to what the drawer holds in the cash-book methods.
    QStringList copias;
    for (const QString &r : linhas(QStringLiteral("SELECT forma, SUM(entrada - saida) FROM caixa WHERE id = 99 GROUP BY forma "
                                                  "ORDER BY forma")))
        copias << r.section(u'|', 0, 0) + u'|' + formata_valor(r.section(u'|', 1).toDouble()).trimmed();
    EXPECT_EQ(copias, QStringList({QStringLiteral("CHEQUE|-30,00"), QStringLiteral("DINHEIRO|82,00")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT saldo, CASE WHEN fechou THEN 1 ELSE 0 END FROM pdv")), QStringList{QStringLiteral("72|1")});

    // A second closing posts no copy again.
    operador.respostas = {true, false};
    EXPECT_FALSE(resumo.encerra(false));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM caixa WHERE id = 99")).toInt(), 11);
}

// Said no to the first question: nothing printed, nothing written.
TEST_P(ResumoDoTurno, FechamentoRecusadoNaoGravaNada)
{
    ResumoCaixa resumo(*terminal, extras());
    ASSERT_TRUE(resumo.carrega());
    EXPECT_FALSE(resumo.encerra(true));
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Deseja fechar o caixa ?!")});
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM caixa")).toInt(), 4);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CASE WHEN fechou THEN 1 ELSE 0 END FROM pdv")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(impressos().isEmpty());
}

// A posting the database refuses takes the whole closing with it: no
// withdrawal in the shift, the shift still open, the operator told why.
TEST_P(ResumoDoTurno, FalhaNumaPostagemDesfazOFechamentoInteiro)
{
    executa(QStringLiteral("DROP TABLE caixa"));
    const int pdv1 = valor(QStringLiteral("SELECT count(*) FROM pdv1")).toInt();
    ResumoCaixa resumo(*terminal, extras());
    ASSERT_TRUE(resumo.carrega());
    operador.respostas = {true, false};
    EXPECT_FALSE(resumo.encerra(false));
    ASSERT_EQ(operador.mensagens.size(), 3);
    EXPECT_FALSE(operador.mensagens.last().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM pdv1")).toInt(), pdv1);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CASE WHEN fechou THEN 1 ELSE 0 END, dtf FROM pdv")), QStringList{QStringLiteral("0|NULL")});
    EXPECT_FALSE(linhasDoLog().contains(QStringLiteral("FECHADO")));
}

ORVEX_NOS_DOIS_MOTORES(ResumoDoTurno);
