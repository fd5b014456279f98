// The NFC-e manager on a terminal, against the authoriser's and the mail's
// stand-ins, on both engines: the month listed, a reprint, a cancellation
// with its event kept and printed, a gap voided, the accountant's ZIP mailed
// and read back, the registry query; and the window by its keys.
#include "certificado_teste.h"
#include "loja_fiscal.h"
#include "sim/sefaz_teste.h"
#include "sim/receita/simulador_receita.h"
#include "sim/smtp/simulador_smtp.h"
#include "support/servidor_arquivos_teste.h"
#include "support/terminal_teste.h"

#include "fiscal/autorizador_nfce.h"
#include "fiscal/consulta_cadastro.h"
#include "fiscal/frmbuscacnpjsefaz.h"
#include "fiscal/frmconsultacnpjcaptcha.h"
#include "fiscal/frmgerenciadornfce.h"
#include "data/funcoes.h"
#include "fiscal/registro_nfce.h"
#include "print/grafico.h"
#include "ui/exporta_csv.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

namespace {

class Nenhuma final : public Visualizacao
{
public:
    // Discards the document, so ImpressaoGrafica can render without displaying anything.
    void visualiza(const DocumentoGrafico &) override {}
};

// The attachment `nome` of a message as the sink received it.
QByteArray anexo(const QByteArray &mensagem, const QString &nome)
{
    // Finds the part header by its quoted filename. A missing attachment yields an empty array,
    // which the callers assert against.
    const qsizetype cabecalho = mensagem.indexOf("filename=\"" + nome.toUtf8() + '"');
    if (cabecalho < 0)
        return {};
    // The body starts after the blank line that ends that part's headers, hence the +4 for the two
    // CRLFs.
    const qsizetype inicio = mensagem.indexOf("\r\n\r\n", cabecalho) + 4;
    // The body ends at the next CRLF followed by a boundary marker. If none follows, the negative
    // length makes mid take the rest of the message.
    const qsizetype fim = mensagem.indexOf("\r\n--", inicio);
    // The base64 body arrives wrapped in CRLF-separated lines, which are stripped before decoding.
    return QByteArray::fromBase64(mensagem.mid(inicio, fim - inicio).replace("\r\n", ""));
}

// registros holds the registry numbers (nfce.numero) of the three authorised sales in order. Index
// 1 is the sale for client 7, transmitted as NFC-e 2.
class Gerenciador : public TerminalPorMotor
{
protected:
    void SetUp() override
    {
        // The base fixture opens the terminal; when it skipped or failed, nothing here may touch
        // the terminal.
        TerminalPorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        ASSERT_TRUE(sefaz.inicia(&erro)) << erro.toStdString();
        // On the shop's server the XML files go through the file server.
        if (GetParam() == Motor::PostgreSQL) {
            ASSERT_TRUE(servidorArquivos.inicia(&erro)) << erro.toStdString();
            // Points the path table at the file server's data folder, port and token, so XML files
            // are stored there rather than on disk.
            executa(dm->local(), QStringLiteral("UPDATE path SET dados = ?, hostserver = '127.0.0.1', ARQ_Porta_Servidor = ?, "
                                                "ARQ_Token_Servidor = ?"),
                    {servidorArquivos.pastaDados(), QString::number(servidorArquivos.porta()), ServidorArquivosTeste::token()});
            // The old terminal is released before reopening, so that the new one reads the
            // file-server settings just written.
            terminal.reset();
            terminal = Terminal::abre({.pasta = pasta.path(), .nome = QStringLiteral("CAIXA1"), .ip = QStringLiteral("127.0.0.1"),
                                       .interacao = operador, .relogio = relogio, .spooler = *spooler},
                                      &erro);
            ASSERT_TRUE(terminal) << erro.toStdString();
            // dm, sessao and permissoes pointed into the released terminal and must be taken again
            // from the new one.
            dm = &terminal->dm();
            sessao = &terminal->sessao();
            permissoes = &terminal->permissoes();
        }
        sim::SimuladorSmtp::Config c;
        c.pastaCertificados = pasta.filePath(QStringLiteral("smtp"));
        smtp = std::make_unique<sim::SimuladorSmtp>(c);
        // Started with port 0; the port actually used is read back through serverPort() for the
        // shop's settings.
        ASSERT_TRUE(smtp->inicia(0));

        // Built after any reopen so it uses the current terminal's path.
        grafica = std::make_unique<ImpressaoGrafica>(terminal->path(), pasta.path(), tela, operador);
        const Banco &loja = dm->banco();
        // An ASSERT failing inside a helper returns only from the helper, hence the
        // HasFatalFailure check after it.
        prepara_loja_fiscal(loja);
        if (HasFatalFailure())
            return;
        executa(loja, QStringLiteral("UPDATE confignf SET NFCE_token = 'CSC0DE0TESTE00000000000000000000000', "
                                     "NFCE_id_token = '000001', NFCE_Motivo_Cancelamento = 'VENDA DESISTIDA PELO CLIENTE', "
                                     "smtp_host = '127.0.0.1', smtp_porta = ?, smtp_user = ?, smtp_senha = ?, smtp_tls = ?"),
                {smtp->serverPort(), c.usuario, c.senha, true});
        // A second employee, "Chefe", who holds the NFC-e management permission; the deletion note
        // later records this name.
        executa(loja, QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES (2, 'Chefe', 'CHEFE', '9')"));
        executa(loja, QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (2, ?)"), {permissaoGerenciarNfce});
        ajusta(QStringLiteral("UPDATE path SET NFCE_Modelo_de_DANFCE = 2, NFCE_Nome_impressora_padrao = 'captura', "
                              "tipo_certificado = 1, Pasta_arquivo_PFX = ?, Senha_Certificado_PFX = ?, NFCe_URL_Base = ?, "
                              "NFCe_CA_Autorizador = ?, SMTP_CA_Servidor = ?"),
               {certificado_teste().pfx, certificado_teste().senha, QStringLiteral("https://127.0.0.1:%1").arg(sefaz.porta()),
                sefaz.ac(), smtp->ac()});

        // Three sales of the month authorised; the third skips a number, a gap to void.
        for (int v = 1; v <= 3; ++v) {
            // Sale v has v units of product 1 at 10.91 and one of product 3 at 29.15, paid in one
            // form for exactly that total. For example, v = 2 gives 21.82 + 29.15 = 50.97. Only
            // sale 3 is paid by PIX, so the month holds two payment forms.
            grava_venda(loja, v, v == 2 ? 7 : 1, 0, {{1, double(v), 10.91, 0}, {3, 1, 29.15, 0}},
                        {{v == 3 ? QStringLiteral("PIX") : QStringLiteral("DINHEIRO"), 10.91 * v + 29.15}},
                        relogio.agora().date());
            if (HasFatalFailure())
                return;
            // A fresh authoriser per sale, opened before the transmission.
            AutorizadorNfce a(*dm, dm->pastaTrabalho(), terminal->arquivos(), relogio);
            ASSERT_TRUE(a.abre(&erro)) << erro.toStdString();
            // The last argument is the NFC-e number: 1, 2 and then 5, leaving 3 and 4 unused;
            // number 4 is the one voided later.
            const ResultadoTransmissao r = TransmitirNFCe(a.ambiente(), v, v == 2 ? 7 : 1, v == 3 ? 5 : v);
            ASSERT_EQ(r.retorno, RetornoTransmissao::Autorizada) << r.mensagem.join(u'\n').toStdString();
            // The registry number returned by the transmission is what the manager's methods take.
            registros << r.registro;
        }
    }
    ExtrasGerenciadorNfce extras()
    {
        // Every hook below replaces a dialog, so the manager runs without user input.
        ExtrasGerenciadorNfce e{*grafica};
        e.enviaEmail = [this](const PedidoEmail &p) {
            enviados << p;
            QString erro;
            const bool ok = envio_da_loja(*terminal)({{QStringLiteral("contador@exemplo.com.br")}, {}, p.assunto, p.corpo, p.anexos},
                                                     &erro);
            EXPECT_TRUE(ok) << erro.toStdString();
            return ok;
        };
        // Save-as always answers the same path, whatever is passed in; exportaXml and the CSV
        // export write there.
        e.salvarComo = [this](const QString &, const QString &) { return pasta.filePath(QStringLiteral("exportada")); };
        // The folder for exportaArquivos; the test creates it before exporting.
        e.escolhePasta = [this] { return pasta.filePath(QStringLiteral("exportados")); };
        // Stands in for the voiding dialog. It calls the routine it is handed for number 4 with a
        // fixed justification and expects success.
        e.anular = [this](const std::function<bool(int, const QString &, QString *)> &inutiliza) {
            QString erro;
            EXPECT_TRUE(inutiliza(4, QStringLiteral("NUMERO PULADO NA EMISSAO"), &erro)) << erro.toStdString();
        };
        return e;
    }
    int impressos(const QString &trabalho) const
    {
        // Counts printed files whose name contains trabalho. An empty trabalho gives the pattern
        // "**", which matches every file.
        return QDir(pasta.filePath(QStringLiteral("impressos"))).entryList({u'*' + trabalho + u'*'}, QDir::Files).size();
    }
    // The clock's month, every situation, no further filter.
    FiltroNfce mes() const { return {QDate(2026, 12, 1), QDate(2026, 12, 31), SituacaoNfce::Todas, {}}; }

    SefazTeste sefaz;
    ServidorArquivosTeste servidorArquivos;
    std::unique_ptr<sim::SimuladorSmtp> smtp;
    Nenhuma tela;
    std::unique_ptr<ImpressaoGrafica> grafica;
    QList<int> registros;
    QList<PedidoEmail> enviados;
};

TEST_P(Gerenciador, ListaReimprimeCancelaInutilizaEEnviaAoContador)
{
    const Banco &loja = dm->banco();
    GerenciadorNfce g(*terminal, extras());

    // Ordered by number, so index 2 is the sale transmitted as NFC-e 5.
    auto lista = lista_nfce(loja, mes(), OrdemNfce::Numero);
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->documentos.size(), 3);
    EXPECT_EQ(lista->documentos.value(2).value(QStringLiteral("nfce_numero")).toInt(), 5);
    EXPECT_EQ(lista->documentos.value(0).value(QStringLiteral("desc_status_transmissao")).toString(), QStringLiteral("Transmitida"));
    // Products: 10.91 × (1 + 2 + 3) = 65.46 plus 29.15 × 3 = 87.45, giving 152.91 after rounding.
    EXPECT_DOUBLE_EQ(lista->totalProdutos, arredonda_abnt(10.91 * 6 + 29.15 * 3, 2));
    // DINHEIRO and PIX.
    ASSERT_EQ(lista->formas.size(), 2);
    // Sale 2 has its two lines, products 1 and 3.
    EXPECT_EQ(itens_nfce(loja, registros.at(1)).size(), 2);

    // Reprint: the DANFCe from the kept XML.
    const int danfces = impressos(QStringLiteral("DANFCE"));
    // The DANFCe is rebuilt from the stored XML and lands as one more file named with DANFCE.
    EXPECT_TRUE(g.reimprime(registros.at(0)));
    EXPECT_EQ(impressos(QStringLiteral("DANFCE")), danfces + 1);

    // Cancelling asks for the permission: refused without it, nothing sent.
    operador.respostas = {true};
    // The single true answers the confirmation. The refusal then comes from the permission check,
    // and the document stays uncancelled.
    EXPECT_FALSE(g.cancela(registros.at(1)));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("(247) Não autorizado !"));
    // With the supervisor: confirmed, cancelled at the authoriser, the event kept and printed.
    senhaDoGerente();
    // Both prompts of the authorised cancellation are accepted.
    operador.respostas = {true, true};
    // An empty name counts every printed file, so the event's print is counted whatever it is
    // called.
    const int antes = impressos(QString());
    ASSERT_TRUE(g.cancela(registros.at(1))) << operador.mensagens.join(u'\n').toStdString();
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("NF cancelada. "))) << ultimaMensagem().toStdString();
    EXPECT_TRUE(valor(QStringLiteral("SELECT nfce_cancelada FROM nfce WHERE numero = %1").arg(registros.at(1))).toBool());
    const QString evento =
        valor(QStringLiteral("SELECT arquivo_XML_Cancelamento FROM nfce WHERE numero = %1").arg(registros.at(1))).toString();
    // Read back through the terminal's file access, which is the local disk or the file server
    // depending on the engine.
    const auto xmlEvento = terminal->arquivos().recebe_texto(pasta_xml_nfce(dm->pasta_dados()), evento);
    ASSERT_TRUE(xmlEvento);
    // The event kept for the document carries status 135; nfce4 gets a row with that status noted
    // as the cancellation request.
    EXPECT_TRUE(xmlEvento->contains(QStringLiteral("<cStat>135</cStat>")));
    EXPECT_EQ(impressos(QString()), antes + 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT obs FROM nfce4 WHERE numero = %1 AND cStat = 135").arg(registros.at(1))).toString(),
              QStringLiteral("PEDIDO DE CANCELAMENTO"));

    // The gap (number 4) voided through the voiding dialog's routine.
    senhaDoGerente();
    // inutiliza goes through extras().anular, which voids number 4 as a new nfce row.
    g.inutiliza();
    EXPECT_TRUE(valor(QStringLiteral("SELECT NFCE_Numero_Inutilizado FROM nfce WHERE nfce_numero = 4")).toBool());

    // A transmitted or voided document is neither deleted nor archived.
    const int voidado = valor(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero = 4")).toInt();
    // The voided row is the one just created for number 4, found by its NFC-e number.
    EXPECT_FALSE(g.apaga(voidado));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A NFCe foi transmitida ou inutilizada. Não é possível excluir !"));
    // An authorised, uncancelled document cannot be archived either.
    EXPECT_FALSE(g.arquiva(registros.at(0)));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O documento foi emitido normalmente !!"));

    // The accountant's ZIP, mailed: only the two that stand, whole.
    ASSERT_TRUE(g.enviaContabilidade(mes()));
    ASSERT_EQ(smtp->mensagens().size(), 1);
    const QByteArray &mensagem = smtp->mensagens().first().dados;
    EXPECT_TRUE(mensagem.contains("Subject: Arquivos XML de NFCe - 11.222.333/0001-81 EMPRESA EXEMPLO LTDA"));
    // The ZIP's name is the shop CNPJ's digits followed by the period's first and last days.
    const QByteArray zip = anexo(mensagem, QStringLiteral("XML_NFCe_11222333000181_2026-12-01_2026-12-31.zip"));
    ASSERT_FALSE(zip.isEmpty());
    QFile recebido(pasta.filePath(QStringLiteral("recebido.zip")));
    ASSERT_TRUE(recebido.open(QIODevice::WriteOnly));
    recebido.write(zip);
    recebido.close();
    // "unzip -t" tests each entry and prints OK for each one that is whole, so exactly two OKs
    // means two intact files. This needs unzip on the PATH.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), recebido.fileName()});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString saida = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_EQ(unzip.exitCode(), 0) << saida.toStdString();
    EXPECT_EQ(saida.count(QStringLiteral("OK")), 2) << saida.toStdString();
    // A payment-forms report travels alongside the ZIP.
    EXPECT_TRUE(anexo(mensagem, QStringLiteral("formas.txt")).contains("RELATORIO DE FORMAS DE PAGAMENTO"));
    // The body the manager built reports the same count, as seen in the hooked request.
    EXPECT_TRUE(enviados.value(0).corpo.join(u' ').contains(QStringLiteral("2 documento(s)")));

    // The XML of one document and of the whole list exported.
    EXPECT_TRUE(g.exportaXml(registros.at(0)));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("exportada"))));
    QDir().mkpath(pasta.filePath(QStringLiteral("exportados")));
    // One file per registry number passed.
    EXPECT_EQ(g.exportaArquivos(registros), 3);
}

TEST_P(Gerenciador, ApagaEArquivaSoOQueNaoFoiEntregue)
{
    const Banco &loja = dm->banco();
    GerenciadorNfce g(*terminal, extras());
    // One never sent, one issued offline (its DANFCe is with the customer).
    executa(loja, QStringLiteral("INSERT INTO nfce (numero, nfce_numero, nfce_data_emissao, NFCe_Transmitida, "
                                 "NFCE_Emitida_em_Contingencia, destinatario_nome) VALUES (90, 90, ?, ?, ?, 'ANA'), "
                                 "(91, 91, ?, ?, ?, 'ANA')"),
            {relogio.agora().date(), false, false, relogio.agora().date(), false, true});
    // A pending nfce4 row for 90 with status 0, used to check that processaPendencias leaves
    // archived documents alone and that apaga removes it.
    executa(loja, QStringLiteral("INSERT INTO nfce4 (numero, cStat) VALUES (90, 0)"));

    // The contingency document is already with the customer, so both deletion and archiving refuse
    // it.
    EXPECT_FALSE(g.apaga(91));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A NFCe foi emitida em contingência e ainda não foi transmitida. Não é possível excluir !"));
    EXPECT_FALSE(g.arquiva(91));
    EXPECT_TRUE(ultimaMensagem().endsWith(QStringLiteral("Não é possível arquivar !")));

    // Archived and back, under the permission.
    senhaDoGerente();
    operador.respostas = {true};
    // After the permission and one confirmation, the archive flag is set. The last message is that
    // confirmation's question.
    EXPECT_TRUE(g.arquiva(90));
    EXPECT_TRUE(valor(QStringLiteral("SELECT NFCe_Arquivada FROM nfce WHERE numero = 90")).toBool());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O documento selecionado será desativado para tratamento automático ?!"));
    // An archived document is left out of the pending processing.
    g.processaPendencias({90});
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce4 WHERE numero = 90")).toInt(), 1);
    EXPECT_FALSE(valor(QStringLiteral("SELECT NFCE_Numero_Inutilizado FROM nfce WHERE numero = 90")).toBool());

    senhaDoGerente();
    operador.respostas = {true};
    // Deleting removes the nfce row together with its nfce4 rows.
    EXPECT_TRUE(g.apaga(90));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce WHERE numero = 90")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce4 WHERE numero = 90")).toInt(), 0);
    // The note of the deletion in the data folder's logs, who and where.
    const auto nota = terminal->arquivos().recebe_texto(dm->pasta_dados() + QStringLiteral("\\logs"),
                                                        QStringLiteral("nfce-apagar-90-2026-12-13-10-30-00.txt"));
    ASSERT_TRUE(nota);
    EXPECT_TRUE(nota->startsWith(QStringLiteral("NFCe 90 do cliente ANA foi apagada operação efetuada pelo usuario Chefe")))
        << nota->toStdString();
    EXPECT_TRUE(nota->endsWith(QStringLiteral("computador= CAIXA1")));
}

TEST_P(Gerenciador, ConsultaCadastroNaSefaz)
{
    AutorizadorNfce a(*dm, dm->pastaTrabalho(), terminal->arquivos(), relogio);
    QString erro;
    ASSERT_TRUE(a.abre(&erro)) << erro.toStdString();
    const auto conhecido = consulta_cadastro_sefaz(a, QStringLiteral("SP"), QStringLiteral("11.222.333/0001-81"), &erro);
    ASSERT_TRUE(conhecido) << erro.toStdString();
    EXPECT_EQ(conhecido->cStat, 111);
    const TCadastro_cliente c = cadastro_da_sefaz(*conhecido);
    EXPECT_TRUE(c.consultou);
    EXPECT_EQ(c.nome, QStringLiteral("EMPRESA EXEMPLO LTDA"));
    EXPECT_EQ(c.ie, QStringLiteral("111111111119"));
    EXPECT_EQ(c.endereco, QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(c.cidade, QStringLiteral("SAO PAULO"));
    EXPECT_EQ(c.cep, QStringLiteral("01001000"));

    // The unknown CNPJ gets 259 and no registrations, so the mapped record keeps consultou false.
    const auto desconhecido = consulta_cadastro_sefaz(a, QStringLiteral("SP"), QStringLiteral("11444777000161"), &erro);
    ASSERT_TRUE(desconhecido) << erro.toStdString();
    EXPECT_EQ(desconhecido->cStat, 259);
    EXPECT_TRUE(desconhecido->cadastros.isEmpty());
    EXPECT_FALSE(cadastro_da_sefaz(*desconhecido).consultou);
}

TEST_P(Gerenciador, JanelaPelasTeclas)
{
    // Opening the window lists the clock's month at once, without a search.
    frmgerenciadornfce janela(*terminal, extras());
    janela.show();
    QTableView *grade = janela.grade();
    // The month of the terminal's clock, listed at once, the last document current.
    EXPECT_EQ(janela.campoInicio()->text(), QStringLiteral("01/12/2026"));
    ASSERT_EQ(grade->model()->rowCount(), 3);
    EXPECT_EQ(janela.atual(), registros.at(2));
    EXPECT_EQ(janela.focusWidget(), grade);

    // F5 in the grid reprints the current one.
    const int danfces = impressos(QStringLiteral("DANFCE"));
    // F5 is handled by the grid itself, as the key is sent straight to it.
    QTest::keyClick(grade, Qt::Key_F5);
    EXPECT_EQ(impressos(QStringLiteral("DANFCE")), danfces + 1);

    // A name typed into the filter (only ever a bound value) and applied.
    QTest::keyClicks(janela.campoNome(), QStringLiteral("mar'ia"));
    EXPECT_EQ(janela.campoNome()->text(), QStringLiteral("MAR'IA"));
    // Replaced before applying so that exactly one customer matches, the one on registros[1].
    janela.campoNome()->setText(QStringLiteral("MARIA"));
    janela.findChild<QPushButton *>(QStringLiteral("btaplicar"))->click();
    ASSERT_EQ(grade->model()->rowCount(), 1);
    EXPECT_EQ(janela.atual(), registros.at(1));

    // F6 cancels it once confirmed, with the supervisor's password.
    senhaDoGerente();
    // The confirmation is accepted and the later prompt declined; the cancellation still has to
    // hold.
    operador.respostas = {true, false};
    QTest::keyClick(grade, Qt::Key_F6);
    EXPECT_TRUE(valor(QStringLiteral("SELECT nfce_cancelada FROM nfce WHERE numero = %1").arg(registros.at(1))).toBool())
        << operador.mensagens.join(u'\n').toStdString();
    // The row is refreshed in place: column 1 reads "Cancelada" on a yellow background.
    EXPECT_EQ(grade->model()->index(0, 1).data().toString(), QStringLiteral("Cancelada"));
    EXPECT_EQ(grade->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));

    // The grid to CSV: the captions, then each row's texts quoted; ".csv" always appended.
    janela.findChild<QPushButton *>(QStringLiteral("btcsv"))->click();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Os dados foram exportados para %1.csv").arg(pasta.filePath(QStringLiteral("exportada"))));
    QFile csv(pasta.filePath(QStringLiteral("exportada.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(linhas.value(0).startsWith(QStringLiteral("NFCe Nro.;Transmissão;Data;"))) << linhas.value(0).toStdString();
    // Data cells are wrapped in single quotes, rows separated by CRLF, fields by semicolons.
    EXPECT_TRUE(linhas.value(1).startsWith(QStringLiteral("'2';'Cancelada';"))) << linhas.value(1).toStdString();
    // exporta_csv appends ".csv" even to a name that already ends in it, and returns the path it
    // wrote.
    EXPECT_EQ(exporta_csv(*grade->model(), pasta.filePath(QStringLiteral("x.csv"))), pasta.filePath(QStringLiteral("x.csv.csv")));

    // Esc leaves, the grid's layout kept in "gridnfce.cnf".
    QTest::keyClick(grade, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(QFile::exists(QDir(dm->pastaTrabalho()).filePath(QStringLiteral("gridnfce.cnf"))));
}

TEST_P(Gerenciador, EmailDaNfceEDaNfe)
{
    // The NFC-e: its DANFCe as a PDF and its XML, the customer's address proposed.
    const auto pedido = email_nfce(*terminal, registros.at(1));
    ASSERT_TRUE(pedido) << operador.mensagens.join(u'\n').toStdString();
    EXPECT_EQ(pedido->tipo, PedidoEmail::Tipo::Nfce);
    EXPECT_EQ(pedido->cliente, 7);
    ASSERT_EQ(pedido->anexos.size(), 2);
    EXPECT_TRUE(pedido->anexos.at(0).endsWith(QStringLiteral("-nfce.pdf")));
    QFile pdf(pedido->anexos.at(0));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    QFile xml(pedido->anexos.at(1));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().contains("<protNFe"));
    // The body opens with the number padded to six digits and then the access key.
    EXPECT_TRUE(pedido->corpo.value(0).startsWith(QStringLiteral("NFC-e Nr.000002 Chave ")));

    // A document never transmitted has nothing to send.
    executa(dm->banco(), QStringLiteral("INSERT INTO nfce (numero, nfce_numero, NFCe_Transmitida) VALUES (80, 80, ?)"), {false});
    EXPECT_FALSE(email_nfce(*terminal, 80));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("NFCe não transmitida, impossível enviar email!"));

    // The NF-e: only when the separate program left it in the data folder.
    EXPECT_FALSE(email_nfe(*terminal, 2));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não existe NF-e emitida para esta receita !"));
    // Stored as "nfe-2.xml" under the data folder's xml\nfe, the name the NF-e request looks for.
    ASSERT_TRUE(terminal->arquivos().envia_texto(QStringLiteral("<nfeProc><NFe><infNFe><ide><nNF>321</nNF></ide></infNFe></NFe>"
                                                                "<protNFe><infProt><chNFe>3512</chNFe></infProt></protNFe></nfeProc>"),
                                                 dm->pasta_dados() + QStringLiteral("\\xml\\nfe"), QStringLiteral("nfe-2.xml")));
    const auto nfe = email_nfe(*terminal, 2);
    ASSERT_TRUE(nfe);
    EXPECT_EQ(nfe->tipo, PedidoEmail::Tipo::Nfe);
    EXPECT_EQ(nfe->cliente, 7);
    EXPECT_EQ(nfe->anexos.size(), 1);
    // The body takes nNF padded to six digits and chNFe from the stored XML.
    EXPECT_EQ(nfe->corpo.value(0), QStringLiteral("NF-e Nr.000321 Chave 3512"));
}

TEST_P(Gerenciador, JanelaDaConsultaNaSefaz)
{
    // The window queries through the terminal's configured authoriser.
    frmbuscacnpjsefaz janela(operador, consulta_sefaz_do_terminal(*terminal));
    janela.show();
    // Without the state: nothing asked.
    QTest::keyClicks(janela.campoCnpj(), QStringLiteral("11222333000181"));
    // Return in the CNPJ field, then in the empty state field, triggers the query with data
    // missing.
    QTest::keyClick(janela.campoCnpj(), Qt::Key_Return);
    QTest::keyClick(janela.campoUf(), Qt::Key_Return);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Falta dados para efetuar a consulta !"));
    // An unknown CNPJ: nothing registered, nothing filled, nothing to confirm.
    janela.campoCnpj()->setText(QStringLiteral("11444777000161"));
    // Typed in lower case; the confirmed record later shows "SP".
    QTest::keyClicks(janela.campoUf(), QStringLiteral("sp"));
    QTest::keyClick(janela.campoUf(), Qt::Key_Return);
    EXPECT_TRUE(janela.campo(QStringLiteral("edtnome"))->text().isEmpty());
    // Confirming without a successful lookup is refused.
    janela.confirmar();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não foi realizada nenhuma consulta !"));
    // A wrong check digit.
    janela.campoCnpj()->setText(QStringLiteral("11222333000182"));
    // The check digit is tested before any query.
    QTest::keyClick(janela.campoUf(), Qt::Key_Return);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O CNPJ digitado é inválido !"));
    // The shop itself: filled and confirmed.
    janela.campoCnpj()->setText(QStringLiteral("11222333000181"));
    QTest::keyClick(janela.campoUf(), Qt::Key_Return);
    EXPECT_EQ(janela.campo(QStringLiteral("edtnome"))->text(), QStringLiteral("EMPRESA EXEMPLO LTDA"));
    EXPECT_EQ(janela.campo(QStringLiteral("edtie"))->text(), QStringLiteral("111111111119"));
    janela.confirmar();
    // The record keeps the CNPJ as bare digits and also the neighbourhood, which is not one of the
    // fields checked on screen.
    const TCadastro_cliente c = janela.cadastro();
    EXPECT_TRUE(c.consultou);
    EXPECT_EQ(c.cnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(c.uf, QStringLiteral("SP"));
    EXPECT_EQ(c.bairro, QStringLiteral("CENTRO"));
}

ORVEX_NOS_DOIS_MOTORES(Gerenciador);

TEST(DocumentoValido, CpfCnpjOuVazio)
{
    // Empty input counts as valid, and CPF or CNPJ is accepted with or without punctuation. Wrong
    // check digits, a wrong length and two numbers of one repeated digit are refused.
    const std::pair<const char *, bool> casos[] = {
        {"", true},          {"123.456.789-09", true}, {"123.456.789-08", false}, {"111.111.111-11", false},
        {"11.222.333/0001-81", true}, {"11222333000182", false}, {"1234", false},   {"00000000000000", false},
    };
    for (const auto &[texto, valido] : casos)
        EXPECT_EQ(documento_valido(QString::fromUtf8(texto)), valido) << texto;
}

TEST(ConsultaReceita, DesafioConsultaEConfirma)
{
    sim::SimuladorReceita receita({});
    ASSERT_TRUE(receita.inicia(0));
    const auto porta = consulta_receita_http(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(receita.porta())));
    InteracaoRoteirizada operador;
    frmconsultacnpjcaptcha janela(operador, *porta, QStringLiteral("11222333000181"));
    janela.show(); // the first challenge comes with the window
    ASSERT_FALSE(janela.imagem()->pixmap().isNull());
    // The given CNPJ is shown formatted.
    EXPECT_EQ(janela.campoCnpj()->text(), QStringLiteral("11.222.333/0001-81"));

    // A wrong answer: told, nothing on screen changes.
    QTest::keyClick(janela.campoCnpj(), Qt::Key_Return);
    QTest::keyClicks(janela.campoDesafio(), QStringLiteral("xxxxx"));
    QTest::keyClick(janela.campoDesafio(), Qt::Key_Return);
    // A wrongly answered challenge leaves the result fields empty.
    EXPECT_EQ(operador.mensagens.value(operador.mensagens.size() - 1), QStringLiteral("Não foi possível consultar o CNPJ"));
    EXPECT_TRUE(janela.campo(QStringLiteral("edtrazao"))->text().isEmpty());
    janela.confirmar();
    EXPECT_EQ(operador.mensagens.value(operador.mensagens.size() - 1), QStringLiteral("Não foi realizada nenhuma consulta !"));

    // A new challenge clears only the typed answer; read right, the company comes.
    janela.novoDesafio();
    EXPECT_TRUE(janela.campoDesafio()->text().isEmpty());
    EXPECT_EQ(janela.campoCnpj()->text(), QStringLiteral("11.222.333/0001-81"));
    QTest::keyClicks(janela.campoDesafio(), receita.resposta(receita.ultimoDesafio()));
    QTest::keyClick(janela.campoDesafio(), Qt::Key_Return);
    EXPECT_EQ(janela.campo(QStringLiteral("edtrazao"))->text(), QStringLiteral("EMPRESA EXEMPLO LTDA"));
    EXPECT_EQ(janela.campo(QStringLiteral("edtabertura"))->text(), QStringLiteral("15/03/2010"));
    // Both secondary activities are listed.
    EXPECT_EQ(janela.cnaesSecundarios()->count(), 2);
    janela.confirmar();
    const TCadastro_cliente c = janela.cadastro();
    EXPECT_TRUE(c.consultou);
    EXPECT_EQ(c.cnpj, QStringLiteral("11222333000181"));
    // This lookup leaves the state registration empty, while phone and e-mail are filled.
    EXPECT_TRUE(c.ie.isEmpty());
    EXPECT_EQ(c.fone, QStringLiteral("(11) 3333-4444"));
    EXPECT_EQ(c.email, QStringLiteral("contato@exemplo.com.br"));
}

} // namespace
