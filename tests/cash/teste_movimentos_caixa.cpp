// Reinforcement, withdrawal and expense: the rows they write on both
// engines, the limit above which a reinforcement needs permission 217, the
// data they require, their log lines and vouchers.
#include "cash/caixa_teste.h"

#include "cash/comprovantes.h"
#include "print/modelo.h"

#include <QFile>

using namespace orvex;
using namespace orvex::teste;

using Suprimentos = CaixaNoBanco;

// Three voucher questions: the two yes answers print two copies and the no ends the loop.
TEST_P(Suprimentos, TurnoComFormaDoTrocoCaixaComFormaDigitadaEComprovantesAteNao)
{
    operador.respostas = {true, true, false};
    // The sistema counter starts at 40, so this first operation draws movement 41, seen in both
    // rows.
    ASSERT_TRUE(movimentos->suprimento({QStringLiteral("150,5"), QStringLiteral("CHEQUE"), QStringLiteral("TROCO INICIAL"),
                                        QStringLiteral("D1")}));
    // The shift counts the money as the drawer's cash; the cash book keeps the cheque.
    EXPECT_EQ(linhas(sqlPdv1), QStringList{QStringLiteral(
                                   "7|192.168.0.7|D1|CAIXA1|2026-12-13|08:30:15|150.5|0|5|DINHEIRO|0|0|41|1|TROCO INICIAL")});
    // The description is cut to the cash book's column.
    EXPECT_EQ(linhas(sqlCaixa), QStringList{QStringLiteral("NULL|2026-12-13|08:30:15|SUPRIMENTO - TROCO I|D1|0|150.5|CHEQUE|41|41|71|"
                                                           "CAIXA1|INCLUSÃO|OX BALCAO|3|192.168.0.7|1|NULL|NULL")});
    // The log keeps the value as typed, 150,5, and the shift's method, DINHEIRO.
    EXPECT_TRUE(linhasDoLog().contains(QStringLiteral(":SUPRIMENTO REALIZADO EM 13/12/2026 08:30:15 R$ 150,5 FORMA.:DINHEIRO:")));
    const QString pergunta = QStringLiteral("Imprimir comprovante do suprimento ?!");
    EXPECT_EQ(operador.mensagens, QStringList({pergunta, pergunta, pergunta}));
    ASSERT_EQ(impressos().size(), 2);
    const QByteArray copia = impresso(0);
    // The title sits between the printer model's expanded-print codes.
    EXPECT_TRUE(copia.contains(bytes("\x1bW\x01 S U P R I M E N T O\x1bW\x00\r\n"))) << copia.toStdString();
    EXPECT_TRUE(copia.contains("Forma.....:CHEQUE")) << copia.toStdString();
    // Only the first copy opens the drawer.
    const QByteArray chute("\x1bp\x00\x19\xfa", 5);
    // The drawer sequence closes the first copy, just before its final line break.
    EXPECT_TRUE(copia.endsWith(chute + "\r\n"));
    EXPECT_FALSE(impresso(1).contains(chute));
}

// Up to 1.000,00 no one else is asked; above it the operator confirms and a
// user with permission 217 authorises, and is recorded as the operator.
TEST_P(Suprimentos, AcimaDeMilPedePermissao217)
{
    // 1.000,00 is not above the limit, so nothing is asked and Ana, code 1, is recorded. At
    // 1000,01 the operator confirms and CHEFE with password 9 authorises, becoming operator 2. ANA
    // lacks permission 217, so the refusal writes nothing. Declining the confirmation ends the
    // operation before any password is asked.
    const QString confirma = QStringLiteral("O valor do suprimento é acima de R$ 1.000,00. Deseja continuar ?!");
    const QString imprime = QStringLiteral("Imprimir comprovante do suprimento ?!");
    const QString recusado = QStringLiteral("Usuário não aurtorizado a realizar a operação! (217)");
    using Senha = std::optional<QPair<QString, QString>>;
    struct Caso {
        const char *valor;
        std::deque<bool> respostas;
        std::deque<Senha> senhas;
        QList<int> pedidas;
        QStringList mensagens;
        const char *gravado; // "operador|entrada" of the row written; empty: nothing written
    } const casos[] = {
        {"1.000,00", {}, {}, {}, {imprime}, "1|1000"},
        {"1000,01", {true}, {qMakePair(QStringLiteral("CHEFE"), QStringLiteral("9"))}, {217}, {confirma, imprime}, "2|1000.01"},
        {"1000,01", {true}, {qMakePair(QStringLiteral("ANA"), QStringLiteral("1"))}, {217}, {confirma, recusado}, ""},
        {"1000,01", {false}, {}, {}, {confirma}, ""},
    };
    // Each case starts from an empty pdv1, Ana as session user and cleared queues, so one case's
    // answers and rows cannot reach the next.
    for (const Caso &c : casos) {
        const QString gravado = QString::fromLatin1(c.gravado);
        SCOPED_TRACE(c.valor + (" " + gravado.toStdString()));
        executa(QStringLiteral("DELETE FROM pdv1"));
        sessao->quem = 1;
        sessao->nomequem = QStringLiteral("Ana");
        operador.mensagens.clear();
        operador.permissoesPedidas.clear();
        operador.respostas = c.respostas;
        operador.senhas = c.senhas;
        // The call returns true exactly when a row is written.
        EXPECT_EQ(movimentos->suprimento({QString::fromLatin1(c.valor), QStringLiteral("DINHEIRO"), {}, {}}), !gravado.isEmpty());
        // Permission 217 is requested only above the limit, and only after the operator confirms.
        EXPECT_EQ(operador.permissoesPedidas, c.pedidas);
        EXPECT_EQ(operador.mensagens, c.mensagens);
        EXPECT_EQ(linhas(QStringLiteral("SELECT operador, entrada FROM pdv1")),
                  gravado.isEmpty() ? QStringList{} : QStringList{gravado});
    }
}

using Retiradas = CaixaNoBanco;

TEST_P(Retiradas, SangriaEntraNaContaCaixa)
{
    // A withdrawal writes the value as saida with status 21 in the shift and posts to the cash
    // book under 81, with the 80 in the column the reinforcement left at 0.
    ASSERT_TRUE(movimentos->sangria({QStringLiteral("80,00"), QStringLiteral("DINHEIRO"), {}, QStringLiteral("R9")}));
    EXPECT_EQ(linhas(sqlPdv1), QStringList{QStringLiteral("7|192.168.0.7|R9|CAIXA1|2026-12-13|08:30:15|0|80|21|DINHEIRO|0|0|41|1|")});
    EXPECT_EQ(linhas(sqlCaixa), QStringList{QStringLiteral("NULL|2026-12-13|08:30:15||R9|80|0|DINHEIRO|41|41|81|CAIXA1|INCLUSÃO|"
                                                           "BALCAO|3|192.168.0.7|1|NULL|NULL")});
    // No description, no " Obs:".
    EXPECT_TRUE(linhasDoLog().contains(QStringLiteral(":SANGRIA REALIZADA EM 13/12/2026 08:30:15 R$ 80,00 FORMA.:DINHEIRO:1 Ana")));
    // With no answer queued, the voucher question prints nothing.
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Imprimir o comprovante da Sangria ?!")});
    EXPECT_TRUE(impressos().isEmpty());
}

TEST_P(Retiradas, DespesaEntraNaContaSangriaESaiComoDespesa)
{
    sessao->atendente = 2; // the attendant is not the authoriser: each posting records its own
    operador.respostas = {true};
    // The single yes prints one copy; the second question finds no answer and stops.
    ASSERT_TRUE(movimentos->despesa({QStringLiteral("25,90"), QStringLiteral("CHEQUE"), QStringLiteral("LANCHE"), QStringLiteral("NF 12")}));
    EXPECT_EQ(linhas(sqlPdv1),
              QStringList{QStringLiteral("7|192.168.0.7|NF 12|CAIXA1|2026-12-13|08:30:15|0|25.9|21|CHEQUE|0|0|41|1|LANCHE")});
    // An expense posts twice to the cash book: into 81 like a withdrawal under attendant 2, and
    // out under 10 marked DESPESAS under the authoriser, 1.
    EXPECT_EQ(linhas(sqlCaixa),
              QStringList({QStringLiteral("NULL|2026-12-13|08:30:15|LANCHE|NF 12|25.9|0|CHEQUE|41|41|81|CAIXA1|INCLUSÃO|BALCAO|4|"
                                          "192.168.0.7|2|5|NULL"),
                           QStringLiteral("41|2026-12-13|08:30:15|LANCHE|NF 12|0|25.9|CHEQUE|41|41|10|CAIXA1|INCLUSÃO|DESPESAS|4|"
                                          "192.168.0.7|1|6|NULL")}));
    // The despesas row takes the value, method, document and movement 41.
    EXPECT_EQ(linhas(sqlDespesas), QStringList{QStringLiteral("41|2026-12-13|LANCHE|NF 12|25.9|CHEQUE|41|41|2|3|6")});
    // With a description, the log line gains Obs: followed by the text.
    EXPECT_TRUE(linhasDoLog().contains(
        QStringLiteral(":DESPESA REALIZADA EM 13/12/2026 08:30:15 R$ 25,90 FORMA.:CHEQUE Obs:LANCHE:")));
    const QString pergunta = QStringLiteral("Imprimir o comprovante da Sangria ?!");
    EXPECT_EQ(operador.mensagens, QStringList({pergunta, pergunta}));
    ASSERT_EQ(impressos().size(), 1);
    EXPECT_TRUE(impresso(0).contains("S A N G R I A"));
}

// Without its data an operation writes nothing and draws no movement number;
// a withdrawal without a value does not even say so.
TEST_P(Retiradas, DadosQueFaltam)
{
    // A reinforcement with zero value or no method names the missing value, and a withdrawal fails
    // silently. An expense needs a value, a method, a non-blank description and a document, and
    // 0,001 is refused as well.
    const QString semValor = QStringLiteral("Não foi especificado valor para o suprimento !");
    const QString faltam = QStringLiteral("Falta dados para efetivar o lançamento !");
    using Operacao = bool (MovimentosCaixa::*)(const LancamentoCaixa &);
    struct Caso {
        Operacao operacao;
        LancamentoCaixa lancamento;
        QString mensagem; // empty: nothing shown, no beep
    } const casos[] = {
        {&MovimentosCaixa::suprimento, {QStringLiteral("0,00"), QStringLiteral("DINHEIRO"), {}, {}}, semValor},
        {&MovimentosCaixa::suprimento, {QStringLiteral("50,00"), {}, {}, {}}, semValor},
        {&MovimentosCaixa::sangria, {{}, QStringLiteral("DINHEIRO"), QStringLiteral("X"), {}}, {}},
        {&MovimentosCaixa::sangria, {QStringLiteral("50,00"), {}, {}, {}}, {}},
        {&MovimentosCaixa::despesa, {QStringLiteral("25,90"), QStringLiteral("DINHEIRO"), QStringLiteral("LANCHE"), {}}, faltam},
        {&MovimentosCaixa::despesa, {QStringLiteral("25,90"), QStringLiteral("DINHEIRO"), QStringLiteral("  "), QStringLiteral("NF")}, faltam},
        {&MovimentosCaixa::despesa, {QStringLiteral("25,90"), {}, QStringLiteral("LANCHE"), QStringLiteral("NF")}, faltam},
        {&MovimentosCaixa::despesa, {QStringLiteral("0,001"), QStringLiteral("DINHEIRO"), QStringLiteral("LANCHE"), QStringLiteral("NF")}, faltam},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.lancamento.valor + u'/' + c.lancamento.forma + u'/' + c.lancamento.descricao).toStdString());
        operador.mensagens.clear();
        operador.bipes = 0;
        // Calls the case's operation through its member pointer on the fixture's movimentos.
        EXPECT_FALSE(((*movimentos).*c.operacao)(c.lancamento));
        EXPECT_EQ(operador.mensagens, c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem});
        // Every message comes with one beep; a silent refusal gives none.
        EXPECT_EQ(operador.bipes, c.mensagem.isEmpty() ? 0 : 1);
    }
    // The counter is still 40, neither table has a row, and the day's log file was never created.
    EXPECT_EQ(linhas(QStringLiteral("SELECT movimento FROM sistema")), QStringList{QStringLiteral("40")});
    EXPECT_TRUE(linhas(QStringLiteral("SELECT numero FROM pdv1 UNION ALL SELECT nro FROM caixa")).isEmpty());
    EXPECT_FALSE(QFile::exists(log->arquivoDoDia()));
}

// The movement row and every posting of the operation land together or not at all.
TEST_P(Retiradas, FalhaNumaPostagemDesfazOMovimentoETodasAsPostagens)
{
    // Without despesas one write of the expense fails, and nothing may remain in pdv1 or caixa.
    executa(QStringLiteral("DROP TABLE despesas"));
    EXPECT_FALSE(movimentos->despesa({QStringLiteral("25,90"), QStringLiteral("DINHEIRO"), QStringLiteral("LANCHE"), QStringLiteral("NF 12")}));
    EXPECT_TRUE(linhas(QStringLiteral("SELECT numero FROM pdv1 UNION ALL SELECT nro FROM caixa")).isEmpty());
    ASSERT_EQ(operador.mensagens.size(), 1); // the engine's reason, and no voucher offered
    EXPECT_FALSE(operador.mensagens.first().isEmpty());
    EXPECT_EQ(operador.bipes, 1);
    // No log line is left for the failed expense.
    EXPECT_FALSE(linhasDoLog().contains(QStringLiteral("DESPESA")));
}

ORVEX_NOS_DOIS_MOTORES(Suprimentos);
ORVEX_NOS_DOIS_MOTORES(Retiradas);

TEST(Comprovantes, LinhasDoSuprimentoEDaSangria)
{
    // Authoriser 2 Chefe, operator 1 Ana, terminal CAIXA1, shift 7, the voucher's date and time,
    // description, value and method.
    const DadosComprovante dados{2,
                                 QStringLiteral("Chefe"),
                                 QStringLiteral("1 Ana"),
                                 QStringLiteral("CAIXA1"),
                                 7,
                                 QDateTime(QDate(2026, 12, 13), QTime(8, 30, 15)),
                                 QStringLiteral("TROCO"),
                                 QStringLiteral("150,50"),
                                 QStringLiteral("CHEQUE")};
    ModeloImpressora modelo;
    // Markers make the title's expanded-print wrapping visible in the compared strings.
    modelo.ativa_expandido = QStringLiteral("<E>");
    modelo.desativa_expandido = QStringLiteral("</E>");
    const QString tracos = QString(40, u'-');
    const QString assinatura = QString(35, u'_');
    const QStringList meio{QStringLiteral("Data......:13/12/2026"), QStringLiteral("Hora......:08:30:15"),
                           QStringLiteral("Descricao.:TROCO"), QStringLiteral("Valor R$..:150,50"),
                           QStringLiteral("Forma.....:CHEQUE"), tracos};
    const QStringList fim{assinatura, QStringLiteral("Assinatura do responsavel"), QString(), assinatura,
                          QStringLiteral("Assinatura do Operador")};
    // The reinforcement lists authoriser and operator before the terminal, writes Turno Nr.: with
    // a space, and leaves two blank lines before the signatures.
    const QStringList suprimento = QStringList{tracos,
                                               QStringLiteral("<E> S U P R I M E N T O</E>"),
                                               tracos,
                                               QStringLiteral("Aut. por..:2 Chefe"),
                                               QStringLiteral("Operador..:1 Ana"),
                                               QStringLiteral("Terminal..:CAIXA1 Turno Nr.: 7")}
                                   + meio + QStringList{QString(), QString()} + fim;
    // The withdrawal puts the terminal first, writes Turno Nr.: with no space, pads its title and
    // leaves one blank line.
    const QStringList sangria = QStringList{tracos,
                                            QStringLiteral("<E>    S A N G R I A   </E>"),
                                            tracos,
                                            QStringLiteral("Terminal..:CAIXA1 Turno Nr.:7"),
                                            QStringLiteral("Aut. por..:2 Chefe"),
                                            QStringLiteral("Operador..:1 Ana")}
                                + meio + QStringList{QString()} + fim;
    // The lists are compared line by line, so order, padding and empty lines all count.
    EXPECT_EQ(comprovante_suprimento(dados, modelo), suprimento);
    EXPECT_EQ(comprovante_sangria(dados, modelo), sangria);
    // No model configured: the title is plain.
    EXPECT_EQ(comprovante_sangria(dados, ModeloImpressora{}).at(1), QStringLiteral("    S A N G R I A   "));
}
