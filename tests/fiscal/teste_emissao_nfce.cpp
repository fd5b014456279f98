// GerarNFCe: stored sales of every kind become signed NFC-e documents that the
// official schemas accept and the xmlsec1 command line verifies.
#include "loja_fiscal.h"

#include "data/dm.h"
#include "data/relogio.h"
#include "fiscal/assinatura.h"
#include "fiscal/certificado.h"
#include "fiscal/emissao_nfce.h"
#include "fiscal/registro_nfce.h"
#include "fiscal/transmissao_nfce.h"
#include "net/arquivos.h"
#include "fiscal/validacao_xml.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <deque>
#include <functional>

using namespace orvex;
using namespace orvex::teste;

// Each test gets a temporary folder holding a freshly generated certificate, a terminal
// configuration pointing at it, and a fixed clock, all before any sale is emitted.
class EmissaoNoBanco : public LojaFiscal
{
protected:
    void SetUp() override
    {
        LojaFiscal::SetUp();
        // When the base set-up skipped or failed, stop here before touching the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(pasta.isValid());
        // The token set here is the one the QR code check below requires never to appear in the
        // document.
        executa(QStringLiteral("UPDATE confignf SET NFCE_token = 'CSC0DE0TESTE00000000000000000000000', NFCE_id_token = '000001'"));
        DadosCertificadoTeste d;
        d.cnpj = QStringLiteral("11222333000181");
        d.razaoSocial = QStringLiteral("EMPRESA EXEMPLO LTDA");
        d.pasta = pasta.path();
        d.senha = QStringLiteral("senha-do-teste");
        QString erro;
        // The tests below read certificado.pfx and ac.pem from this same folder.
        ASSERT_TRUE(gera_certificado_teste(d, &erro)) << erro.toStdString();
        configura({{"tipo_certificado", 1},
                   {"Pasta_arquivo_PFX", pasta.filePath(QStringLiteral("certificado.pfx"))},
                   {"Senha_Certificado_PFX", d.senha},
                   {"pix_psp_atual", 0}});
    }
    // Builds a record whose fields are typed by their values and replaces the whole terminal
    // configuration, so a field left out of a later call is gone rather than kept; that is why
    // later calls repeat the certificate fields.
    void configura(const QList<std::pair<const char *, QVariant>> &campos)
    {
        QSqlRecord r;
        for (const auto &[nome, valor] : campos) {
            r.append(QSqlField(QString::fromLatin1(nome), valor.metaType()));
            // The value goes to the field just appended, the last one in the record.
            r.setValue(r.count() - 1, valor);
        }
        path = ConfigTerminal(r);
    }
    // Number 0 asks for the next number of the counter; without an error pointer a failure becomes
    // a test failure with the reason, while with one the caller checks the failure itself.
    std::optional<NfceAssinada> emite(qlonglong venda, int numero = 0, QString *erro = nullptr)
    {
        QString motivo;
        const AmbienteEmissao ambiente{*banco, path, pasta.path(), relogio};
        // std::nullopt asks for a normal emission, not contingency.
        auto n = GerarNFCe(ambiente, venda, numero, std::nullopt, erro ? erro : &motivo);
        if (!erro) {
            EXPECT_TRUE(n) << motivo.toStdString();
        }
        return n;
    }
    // A command-line tool run over the document written to a file.
    bool ferramentaAceita(const QByteArray &xml, const QString &programa, QStringList argumentos)
    {
        const QString arquivo = pasta.filePath(QStringLiteral("nfce.xml"));
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            return false;
        f.close();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The file name is appended to the copy of the arguments and always goes last.
        p.start(programa, argumentos << arquivo);
        // The result is not checked here; a timeout shows up in the exit status and code tested
        // below.
        p.waitForFinished(30000);
        EXPECT_EQ(p.exitCode(), 0) << programa.toStdString() << ": " << p.readAll().toStdString();
        // Requires a normal exit as well, so a crash is never read as success.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The xmlsec1 command line checks the signature against the test CA.
    bool xmlsecVerifica(const QByteArray &xml)
    {
        // --id-attr:Id infNFe marks infNFe's Id attribute as an XML ID so the signature's
        // reference can resolve to that element; ac.pem is the trusted root.
        return ferramentaAceita(xml, QStringLiteral("xmlsec1"),
                                {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"),
                                 pasta.filePath(QStringLiteral("ac.pem")), QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe")});
    }
    bool xmllintValida(const QByteArray &xml, const QString &pacote)
    {
        // The schema is pasta_schemas_padrao()/<package>/nfe_v4.00.xsd; --noout keeps the document
        // from being echoed.
        return ferramentaAceita(xml, QStringLiteral("xmllint"),
                                {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                 QDir(pasta_schemas_padrao()).filePath(pacote + QStringLiteral("/nfe_v4.00.xsd"))});
    }

    QTemporaryDir pasta;
    ConfigTerminal path;
    // Fixed clock at UTC-3, so numbers, keys and the offline QR day come out the same on every
    // run.
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::OffsetFromUTC, -3 * 3600)};
};

TEST_P(EmissaoNoBanco, CadaTipoDeVendaViraUmaNfceValidaEAssinada)
{
    // Product 3 gets CST/CSOSN 500 with retained ST values, so the sales that use it exercise that
    // tax group.
    executa(QStringLiteral("UPDATE produtos SET CST_CSOSN_ICMS = '500', vBCSTRet = 2.5, vICMSSTRet = 0.45, pST = 18 "
                           "WHERE codigo = 3"));
    venda(1, 1, 0, {{1, 2, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 50}});
    venda(2, 7, 0.24, {{1, 3, 10.91, 5}, {2, 1, 10, 0}, {3, 1, 29.15, 0}},
          {{QStringLiteral("CARTAO"), 40}, {QStringLiteral("DINHEIRO"), 30}});
    // Card payment of sale 2 gets integration data, and sale 3 a PIX with an NSU, so the payment
    // groups carry those fields.
    executa(QStringLiteral("UPDATE cupom2 SET tpIntegra = 1, CNPJ = '01.027.058/0001-91', tBand = 0, cAut = 'A1B2' "
                           "WHERE numero = 2 AND forma = 'CARTAO'"));
    venda(3, 1, 0, {{3, 2, 29.15, 0}}, {{QStringLiteral("PIX"), 58.30}});
    executa(QStringLiteral("UPDATE cupom2 SET tpIntegra = 1, NSU = 'E1234567890' WHERE numero = 3"));
    venda(4, 7, 0, {{2, 4, 10, 0}}, {{QStringLiteral("CREDIARIO"), 40}});
    venda(5, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 45.91}});
    // Sale 5 adds a service line, an extra item in cupom4, a services total of 20 and a delivery
    // address.
    executa(QStringLiteral("INSERT INTO cupom3 (numero, codigo, descricao, valor, qtde) VALUES (5, 1, 'MONTAGEM', 20, 1)"));
    executa(QStringLiteral("INSERT INTO cupom4 (numero, codigo, descricao, un, qtde, valor) VALUES "
                           "(5, 'D9', 'EMBALAGEM', 'UN', 1, 15)"));
    executa(QStringLiteral("UPDATE cupom SET servicos = 20 WHERE numero = 5"));
    executa(QStringLiteral("INSERT INTO cupom12 (numero, status) VALUES (5, 0)"));
    executa(QStringLiteral("INSERT INTO cupom10 (numero, enderecoentrega, bairroentrega, cidadeentrega) VALUES "
                           "(5, 'RUA B, 20', 'CENTRO', 'CAMPINAS')"));

    for (int venda = 1; venda <= 5; ++venda) {
        SCOPED_TRACE(venda);
        const auto n = emite(venda);
        ASSERT_TRUE(n);
        // Every sale must pass both schema packages and the signature check.
        EXPECT_TRUE(xmllintValida(n->xml, QStringLiteral("PL_009_V4")));
        EXPECT_TRUE(xmllintValida(n->xml, QStringLiteral("PL_010_V1.30")));
        EXPECT_TRUE(xmlsecVerifica(n->xml));
        EXPECT_TRUE(n->qrCode.startsWith(QStringLiteral("https://"))) << n->qrCode.toStdString();
        EXPECT_FALSE(n->qrCode.contains(QStringLiteral("CSC0DE0TESTE"))) << "o CSC nunca sai no documento";
        // The random code cNF must differ from the document number.
        EXPECT_NE(n->cNF.toInt(), n->nNF);
    }
}

TEST_P(EmissaoNoBanco, MesmoNumeroMesmaChaveNumeroNovoCodigoNovo)
{
    venda(1, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    const auto primeira = emite(1);
    ASSERT_TRUE(primeira);
    EXPECT_EQ(primeira->nNF, 1) << "o primeiro número do contador";
    // A retry after a lost answer: the sale's number again gives the same key.
    const auto denovo = emite(1, primeira->nNF);
    ASSERT_TRUE(denovo);
    EXPECT_EQ(denovo->chave, primeira->chave);
    auto guardado = banco->consulta(QStringLiteral("SELECT nfce_numero, nfce_cnf FROM cupom WHERE numero = 1"));
    ASSERT_TRUE(guardado && guardado->next());
    EXPECT_EQ(guardado->value(0).toInt(), primeira->nNF);
    EXPECT_EQ(guardado->value(1).toString(), primeira->cNF);
    // A new number draws a new code.
    const auto outra = emite(1);
    ASSERT_TRUE(outra);
    EXPECT_EQ(outra->nNF, 2);
    // In the 44-digit key, index 34 is tpEmis, so the eight digits from index 35 are the cNF.
    EXPECT_NE(outra->chave.mid(35, 8), primeira->cNF);
}

// Offline: the key says tpEmis 9 and the QR code carries the day, the total and
// the digest; the document is as valid and as signed as an online one.
TEST_P(EmissaoNoBanco, ContingenciaComQrOffline)
{
    venda(1, 7, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    QString erro;
    const AmbienteEmissao ambiente{*banco, path, pasta.path(), relogio};
    // Contingency started 600 s before the fixed clock, with the reason recorded in the document.
    const auto n = GerarNFCe(ambiente, 1, 0,
                             Contingencia{relogio.agora().addSecs(-600), QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ")},
                             &erro);
    ASSERT_TRUE(n) << erro.toStdString();
    EXPECT_EQ(n->tpEmis, 9);
    // Index 34 of the key is tpEmis, so an offline document has '9' there.
    EXPECT_EQ(n->chave.at(34), u'9');
    // Offline version 2: key|2|tpAmb|day|vNF|digest in hex|idCSC|hash.
    EXPECT_EQ(n->qrCode.section(u'?', 1).section(u'|', 3, 4), QStringLiteral("14|10.91")) << n->qrCode.toStdString();
    EXPECT_TRUE(xmllintValida(n->xml, QStringLiteral("PL_009_V4")));
    EXPECT_TRUE(xmlsecVerifica(n->xml));
}

TEST_P(EmissaoNoBanco, DocumentoRecusadoPeloSchemaNaoSaiENomeiaOElemento)
{
    // The reform groups exist only in the newer package, which accepts them; the older one refuses them.
    executa(QStringLiteral("UPDATE confignf SET aliqfixasreformatrib2026 = ?"), {true});
    executa(QStringLiteral("INSERT INTO prod9 (codigo, cstis, cclasstribis, aliqis, cstcbs, cclasstribcbs) "
                           "VALUES (1, '000', '000001', 1, '000', '000001')"));
    venda(2, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    const auto reforma = emite(2);
    ASSERT_TRUE(reforma);
    EXPECT_FALSE(valores(reforma->xml, "IBSCBS/CST").isEmpty());
    EXPECT_TRUE(xmllintValida(reforma->xml, QStringLiteral("PL_010_V1.30")));
    // Points the schema folder at the older package; the certificate fields are repeated because
    // configura replaces everything.
    configura({{"tipo_certificado", 1},
               {"Pasta_arquivo_PFX", pasta.filePath(QStringLiteral("certificado.pfx"))},
               {"Senha_Certificado_PFX", QStringLiteral("senha-do-teste")},
               {"NFe_Pasta_Schemas", QDir(pasta_schemas_padrao()).filePath(QStringLiteral("PL_009_V4"))}});
    venda(1, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    QString erro;
    EXPECT_FALSE(emite(1, 0, &erro));
    // The rejection message names the refused element, here cMunFGIBS.
    EXPECT_TRUE(erro.contains(QStringLiteral("cMunFGIBS"))) << erro.toStdString();

    // A wrong certificate password stops the build with a message that never holds it.
    configura({{"tipo_certificado", 1},
               {"Pasta_arquivo_PFX", pasta.filePath(QStringLiteral("certificado.pfx"))},
               {"Senha_Certificado_PFX", QStringLiteral("senha-errada-123")}});
    EXPECT_FALSE(emite(1, 0, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(erro.contains(QStringLiteral("senha-errada-123")));
}

// The document's rows, items and payments and its file, written once per
// number: building it again, or recording its authorisation, rewrites them.
TEST_P(EmissaoNoBanco, GravarNFCeUmaLinhaPorNumeroEOArquivo)
{
    // Item 1 with quantity 3 at 10.91 and 5 in the fourth field; 3 × 10.91 = 32.73, and 5 % of
    // that, 1.6365, rounds to the 1.64 expected below.
    venda(1, 1, 0, {{1, 3, 10.91, 5}, {2, 1, 10, 0}}, {{QStringLiteral("DINHEIRO"), 50}});
    const auto n = emite(1);
    ASSERT_TRUE(n);
    const auto arquivos = arquivos_locais(pasta.path());
    const QString dados = pasta.filePath(QStringLiteral("dados"));
    QString erro;
    // Returns the row's registration number, used below as the key of nfce, nfce1, nfce2 and
    // nfce4.
    const auto numero = GravarNFCe(*banco, *arquivos, dados, *n, 1, 1, std::nullopt, &erro);
    ASSERT_TRUE(numero) << erro.toStdString();
    // Before authorisation the file is named nfce-<nNF>.xml under dados/xml/nfce.
    EXPECT_TRUE(QFile::exists(QDir(dados).filePath(QStringLiteral("xml/nfce/nfce-%1.xml").arg(n->nNF))));
    // The fields of the first row as strings, or an empty list when the query fails or finds no
    // row.
    auto linha = [&](const QString &sql) {
        auto q = banco->consulta(sql, {*numero});
        QStringList campos;
        if (q && q->next())
            for (int i = 0; i < q->record().count(); ++i)
                campos << q->value(i).toString();
        return campos;
    };
    EXPECT_EQ(linha(QStringLiteral("SELECT nfce_chave, arquivo_XML_Enviado, NFCE_Numero_da_Venda, total_vl_desconto FROM nfce "
                                   "WHERE numero = ?")),
              (QStringList{n->chave, QStringLiteral("nfce-%1.xml").arg(n->nNF), "1", "1.64"}));
    // Two item rows whose discounts add up to the header's total.
    EXPECT_EQ(linha(QStringLiteral("SELECT count(*), MIN(cst_csosn), MIN(cst_pis), SUM(desconto_valor) FROM nfce1 WHERE numero = ?")),
              (QStringList{"2", "102", "07", "1.64"}));
    EXPECT_EQ(linha(QStringLiteral("SELECT forma, valor FROM nfce2 WHERE numero = ?")), (QStringList{"Dinheiro", "50"}));

    // Authorised: the same row, now with its protocol and the nfeProc as "<chave>.xml".
    ProtocoloNfce protocolo{QStringLiteral("135260000000001"),
                            "<protNFe versao=\"4.00\"><infProt><cStat>100</cStat></infProt></protNFe>"};
    // Same call with a protocol: the same registration number and the same row and item counts,
    // only updated.
    EXPECT_EQ(GravarNFCe(*banco, *arquivos, dados, *n, 1, 1, protocolo, &erro), numero) << erro.toStdString();
    EXPECT_EQ(linha(QStringLiteral("SELECT count(*) FROM nfce WHERE numero = ?")), QStringList{"1"});
    EXPECT_EQ(linha(QStringLiteral("SELECT count(*) FROM nfce1 WHERE numero = ?")), QStringList{"2"});
    EXPECT_EQ(linha(QStringLiteral("SELECT NFCE_protocolo, arquivo_XML_Enviado FROM nfce WHERE numero = ?")),
              (QStringList{protocolo.nProt, n->chave + QStringLiteral(".xml")}));
    QFile autorizado(QDir(dados).filePath(QStringLiteral("xml/nfce/") + n->chave + QStringLiteral(".xml")));
    ASSERT_TRUE(autorizado.open(QIODevice::ReadOnly));
    const QByteArray proc = autorizado.readAll();
    // The authorised file is an nfeProc wrapping the signed document and the protocol.
    EXPECT_TRUE(proc.startsWith("<nfeProc ") && proc.contains(n->xml) && proc.contains(protocolo.protNFe));

    // Records an answer: the log row in nfce4 keeps its cStat and its note.
    ASSERT_TRUE(registra_retorno_nfce(*banco, *numero, relogio.agora(), 100, QStringLiteral("Autorizado o uso da NF-e"),
                                      QStringLiteral("TRANSMISSÃO NORMAL DA NFCE"), protocolo.nProt, &erro))
        << erro.toStdString();
    EXPECT_EQ(linha(QStringLiteral("SELECT cStat, obs FROM nfce4 WHERE numero = ?")),
              (QStringList{"100", QStringLiteral("TRANSMISSÃO NORMAL DA NFCE")}));
}

// A certificate installed on the machine is found by the serial number the
// shop's settings name, for the NFC-e and for the registry query alike.
TEST_P(EmissaoNoBanco, CertificadoInstaladoPeloNumeroDeSerie)
{
    QString erro;
    // The serial number is read from the PFX so the installed files can be named after it.
    const auto pfx = Certificado::dePfx(pasta.filePath(QStringLiteral("certificado.pfx")), QStringLiteral("senha-do-teste"), &erro);
    ASSERT_TRUE(pfx) << erro.toStdString();
    const QString serie = pfx->numeroSerie();
    ASSERT_FALSE(serie.isEmpty());
    const QString instalados = pasta.filePath(QStringLiteral("instalados"));
    ASSERT_TRUE(QDir().mkpath(instalados));
    // The certificate folder comes from this environment variable; it is removed at the end of the
    // test.
    qputenv("ORVEX_PASTA_CERTIFICADOS", instalados.toUtf8());
    // openssl writes <serial>.pem with the certificate only (-nokeys) and <serial>.key with the
    // key only (-nocerts), both unencrypted (-nodes).
    for (const auto &[saida, opcao] : {std::pair{QStringLiteral(".pem"), QStringLiteral("-nokeys")},
                                       std::pair{QStringLiteral(".key"), QStringLiteral("-nocerts")}}) {
        QProcess p;
        p.start(QStringLiteral("openssl"), {QStringLiteral("pkcs12"), QStringLiteral("-in"), pasta.filePath(QStringLiteral("certificado.pfx")),
                                            QStringLiteral("-passin"), QStringLiteral("pass:senha-do-teste"), QStringLiteral("-nodes"),
                                            QStringLiteral("-clcerts"), opcao, QStringLiteral("-out"),
                                            QDir(instalados).filePath(serie + saida)});
        ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    }
    // Type 0 looks the certificate up by the serial stored in confignf.
    configura({{"tipo_certificado", 0}});
    venda(1, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    executa(QStringLiteral("UPDATE confignf SET serie = 'ABC123'"));
    // An unknown serial fails, and the error names the serial that was searched for.
    EXPECT_FALSE(emite(1, 0, &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("ABC123"))) << erro.toStdString();
    // The serial in lower case is still found, so the lookup does not depend on letter case.
    executa(QStringLiteral("UPDATE confignf SET serie = ?"), {serie.toLower()});
    const auto n = emite(1);
    ASSERT_TRUE(n);
    EXPECT_TRUE(xmlsecVerifica(n->xml));
    // The pair returned holds the configuration first (its uf) and the certificate second (its
    // cnpj).
    const auto nfe = ConfigurarNFe(*banco, pasta.path(), &erro);
    ASSERT_TRUE(nfe) << erro.toStdString();
    EXPECT_EQ(nfe->second->cnpj(), QStringLiteral("11222333000181"));
    EXPECT_EQ(nfe->first.uf, QStringLiteral("SP"));
    qunsetenv("ORVEX_PASTA_CERTIFICADOS");
}

namespace {

// The authoriser by script: each call answers with the next step, which sees
// the request (so an answer can name the document's key).
class CanalRoteirizado final : public CanalSefaz
{
public:
    using Passo = std::function<RespostaSefaz(ServicoSefaz, const QByteArray &)>;
    std::deque<Passo> passos;
    Passo depois; // once the script ran out
    // Returned by alcancavel; false makes the terminal see no communication.
    bool conexao = true;
    // Each call is logged, including those answered after the script ran out, so tests count sends
    // per service.
    QList<ServicoSefaz> chamadas;

    RespostaSefaz chama(ServicoSefaz servico, const QByteArray &payload) override
    {
        chamadas << servico;
        if (passos.empty())
            return depois ? depois(servico, payload) : RespostaSefaz{};
        // Copied before pop_front, which destroys the front element.
        const Passo p = passos.front();
        passos.pop_front();
        return p(servico, payload);
    }
    bool alcancavel() override { return conexao; }
};

QString chaveDe(const QByteArray &payload)
{
    // A signed document carries Id="NFe followed by the key, 7 characters skipped; a status query
    // carries the key inside <chNFe>, also 7 characters long.
    const qsizetype i = payload.indexOf("Id=\"NFe");
    return i >= 0 ? QString::fromLatin1(payload.mid(i + 7, 44)) : QString::fromLatin1(payload.mid(payload.indexOf("<chNFe>") + 7, 44));
}

RespostaSefaz resposta(const QByteArray &retorno)
{
    RespostaSefaz r;
    // Marks the answer as arrived with HTTP 200 and the given body.
    r.chegou = true;
    r.http = 200;
    r.retorno = retorno;
    return r;
}

// A batch answered with one protocol (104), or a batch-level status alone.
CanalRoteirizado::Passo lote(int cStat, int cStatProtocolo = 0)
{
    // Captured by value, so each use builds the answer again; cStatProtocolo 0 gives a batch
    // status with no protNFe.
    return [=](ServicoSefaz, const QByteArray &payload) {
        QByteArray ret = "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                         "<cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>Lote</xMotivo>";
        if (cStatProtocolo)
            ret += "<protNFe versao=\"4.00\"><infProt><chNFe>" + chaveDe(payload).toLatin1() + "</chNFe><nProt>135260000000077"
                   "</nProt><cStat>" + QByteArray::number(cStatProtocolo) + "</cStat><xMotivo>Autorizado o uso da NF-e"
                   "</xMotivo></infProt></protNFe>";
        return resposta(ret + "</retEnviNFe>");
    };
}

// The status of a key: authorised with its protocol, or not found.
CanalRoteirizado::Passo situacao(int cStat)
{
    return [=](ServicoSefaz, const QByteArray &payload) {
        QByteArray ret = "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                         "<cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>Situacao</xMotivo>";
        // Only 100 adds a protocol, numbered 135260000000099, which the contingency test later
        // finds recorded.
        if (cStat == 100)
            ret += "<protNFe versao=\"4.00\"><infProt><chNFe>" + chaveDe(payload).toLatin1() + "</chNFe><nProt>135260000000099"
                   "</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
        return resposta(ret + "</retConsSitNFe>");
    };
}

CanalRoteirizado::Passo semResposta()
{
    return [](ServicoSefaz, const QByteArray &) {
        // Only the error is set; whether the answer arrived is left as default-constructed.
        RespostaSefaz r;
        r.erro = QStringLiteral("Sem resposta do autorizador (teste).");
        return r;
    };
}

} // namespace

// TransmitirNFCe against an authoriser answering by script: how each answer
// ends and what is recorded; an answer lost after authorising is settled by
// the key, never taken as unsent.
TEST_P(EmissaoNoBanco, TransmissaoDeCadaRespostaAoSeuFim)
{
    const auto arquivos = arquivos_locais(pasta.path());
    const QString dados = pasta.filePath(QStringLiteral("dados"));
    struct Caso {
        const char *nome;
        std::vector<CanalRoteirizado::Passo> passos;
        CanalRoteirizado::Passo depois;
        RetornoTransmissao retorno;
        int envios;
        bool transmitida;
    };
    // Each case is a script of answers; "105 sempre" answers 105 to every send and expects four
    // authorisation calls, while the lost answer and the duplicate (204) are settled by a status
    // query without a second send.
    const Caso casos[] = {
        {"autorizada", {lote(104, 100)}, {}, RetornoTransmissao::Autorizada, 1, true},
        {"denegada", {lote(104, 110)}, {}, RetornoTransmissao::Denegada, 1, false},
        {"rejeitada", {lote(225)}, {}, RetornoTransmissao::Rejeitada, 1, false},
        {"105 sempre", {}, lote(105), RetornoTransmissao::NaoEnviada, 4, false},
        {"resposta perdida depois de autorizar", {semResposta(), situacao(100)}, {}, RetornoTransmissao::Autorizada, 1, true},
        {"duplicidade", {lote(204), situacao(100)}, {}, RetornoTransmissao::Autorizada, 1, true},
    };
    // A new sale number per case, so the rows of one case never meet those of another.
    int venda = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ++venda;
        this->venda(venda, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
        // A new channel per case, so the call log counts this case only.
        CanalRoteirizado canal;
        canal.passos.assign(c.passos.begin(), c.passos.end());
        canal.depois = c.depois;
        const AmbienteTransmissao ambiente{{*banco, path, pasta.path(), relogio}, *arquivos, dados, canal, 3};
        const ResultadoTransmissao r = TransmitirNFCe(ambiente, venda, 1, 0);
        EXPECT_EQ(r.retorno, c.retorno) << r.mensagem.join(u' ').toStdString();
        EXPECT_EQ(canal.chamadas.count(ServicoSefaz::Autorizacao), c.envios);
        ASSERT_TRUE(r.nfce);
        // Retries and status queries must still leave a single nfce row for the number.
        auto q = banco->consulta(QStringLiteral("SELECT count(*), MAX(CASE WHEN NFCe_Transmitida THEN 1 ELSE 0 END) FROM nfce "
                                                "WHERE nfce_numero = ?"),
                                 {r.nfce->nNF});
        ASSERT_TRUE(q && q->next());
        EXPECT_EQ(q->value(0).toInt(), 1) << "uma linha por número";
        EXPECT_EQ(q->value(1).toInt() == 1, c.transmitida);
        // Every outcome, even a failure, must leave at least one log row under the registration
        // number.
        auto log = banco->consulta(QStringLiteral("SELECT count(*) FROM nfce4 WHERE numero = ?"), {r.registro});
        ASSERT_TRUE(log && log->next());
        EXPECT_GE(log->value(0).toInt(), 1) << "toda resposta fica no registro";
    }
}

// The cancellation request is the schema's envEvento, signed on its infEvento.
TEST_P(EmissaoNoBanco, PedidoDeCancelamentoValidoEAssinado)
{
    const auto arquivos = arquivos_locais(pasta.path());
    CanalRoteirizado canal;
    QByteArray pedido;
    // The first step authorises the sale; the second keeps the cancellation request and answers
    // event registered (135).
    canal.passos = {lote(104, 100), [&pedido](ServicoSefaz, const QByteArray &payload) {
                        pedido = payload;
                        return resposta("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><cStat>128"
                                        "</cStat><xMotivo>Lote</xMotivo><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat>"
                                        "<xMotivo>Evento registrado</xMotivo><nProt>135260000000100</nProt></infEvento>"
                                        "</retEvento></retEnvEvento>");
                    }};
    const AmbienteTransmissao ambiente{{*banco, path, pasta.path(), relogio}, *arquivos, pasta.filePath(QStringLiteral("dados")),
                                       canal, 3};
    venda(1, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    const ResultadoTransmissao r = TransmitirNFCe(ambiente, 1, 1, 0);
    ASSERT_EQ(r.retorno, RetornoTransmissao::Autorizada);
    QString erro;
    ASSERT_TRUE(CancelarNFCe(ambiente, r.registro, QStringLiteral("Cliente desistiu da compra no caixa"), &erro))
        << erro.toStdString();
    // An empty optional means the validation could not run; an empty list means the request is
    // valid.
    const auto erros = valida_xml(pedido, QDir(pasta_schemas_padrao()).filePath(QStringLiteral("PL_009_V4/envEventoCancNFe_v1.00.xsd")),
                                  &erro);
    ASSERT_TRUE(erros) << erro.toStdString();
    EXPECT_TRUE(erros->isEmpty()) << (erros->isEmpty() ? std::string() : descreve(erros->first()).toStdString());
    EXPECT_TRUE(verifica_assinatura(pedido, &erro)) << erro.toStdString();
}

// The voiding request is the schema's inutNFe, signed on its infInut.
TEST_P(EmissaoNoBanco, PedidoDeInutilizacaoValidoEAssinado)
{
    const auto arquivos = arquivos_locais(pasta.path());
    CanalRoteirizado canal;
    QByteArray pedido;
    // A single step keeps the voiding request and answers it as homologated (102).
    canal.passos = {[&pedido](ServicoSefaz, const QByteArray &payload) {
        pedido = payload;
        return resposta("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut><tpAmb>2</tpAmb>"
                        "<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><nProt>135260000000200</nProt>"
                        "</infInut></retInutNFe>");
    }};
    const AmbienteTransmissao ambiente{{*banco, path, pasta.path(), relogio}, *arquivos, pasta.filePath(QStringLiteral("dados")),
                                       canal, 3};
    QString erro;
    ASSERT_TRUE(InutilizarNumero(ambiente, 11, &erro)) << erro.toStdString();
    EXPECT_TRUE(pedido.contains("Id=\"ID35261122233300018165001000000011000000011\"")) << pedido.constData();
    const auto erros = valida_xml(pedido, QDir(pasta_schemas_padrao()).filePath(QStringLiteral("PL_009_V4/inutNFe_v4.00.xsd")), &erro);
    ASSERT_TRUE(erros) << erro.toStdString();
    EXPECT_TRUE(erros->isEmpty()) << (erros->isEmpty() ? std::string() : descreve(erros->first()).toStdString());
    EXPECT_TRUE(verifica_assinatura(pedido, &erro)) << erro.toStdString();
    // The voiding is logged in nfce4 with the note INUTILIZACAO.
    auto log = banco->consulta(QStringLiteral("SELECT obs FROM nfce4"));
    ASSERT_TRUE(log && log->next());
    EXPECT_EQ(log->value(0).toString(), QStringLiteral("INUTILIZACAO"));
}

// Without communication: issued offline when the shop allows it, else nothing recorded.
TEST_P(EmissaoNoBanco, SemComunicacaoContingenciaOuNada)
{
    const auto arquivos = arquivos_locais(pasta.path());
    CanalRoteirizado canal;
    canal.conexao = false;
    const AmbienteTransmissao ambiente{{*banco, path, pasta.path(), relogio}, *arquivos, pasta.filePath(QStringLiteral("dados")),
                                       canal, 3};
    venda(1, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    // No communication with contingency off: status 9999 and no nfce row written.
    const ResultadoTransmissao nada = TransmitirNFCe(ambiente, 1, 1, 0);
    EXPECT_EQ(nada.retorno, RetornoTransmissao::NaoEnviada);
    EXPECT_EQ(nada.cStat, 9999);
    EXPECT_EQ(nada.xMotivo, QStringLiteral("Nota não enviada - Sem comunicação"));
    auto linhas = [&] {
        auto q = banco->consulta(QStringLiteral("SELECT count(*) FROM nfce"));
        return q && q->next() ? q->value(0).toInt() : -1;
    };
    EXPECT_EQ(linhas(), 0);

    // With contingency allowed the sale is issued offline (tpEmis 9) without calling the channel,
    // recorded as unsent.
    executa(QStringLiteral("UPDATE confignf SET NFCE_Emitir_Contingencia = ?"), {true});
    const ResultadoTransmissao offline = TransmitirNFCe(ambiente, 1, 1, 0);
    EXPECT_EQ(offline.retorno, RetornoTransmissao::Contingencia);
    ASSERT_TRUE(offline.nfce);
    EXPECT_EQ(offline.nfce->tpEmis, 9);
    EXPECT_TRUE(canal.chamadas.isEmpty());
    auto q = banco->consulta(QStringLiteral("SELECT NFCE_Emitida_em_Contingencia, NFCe_Transmitida FROM nfce"));
    ASSERT_TRUE(q && q->next());
    EXPECT_TRUE(q->value(0).toBool());
    EXPECT_FALSE(q->value(1).toBool());

    // The authoriser back: a rejection leaves it pending; an answer lost after
    // authorising, then a duplicate, both end with the authoriser's record.
    auto linha = [&]() {
        auto s = banco->consulta(QStringLiteral("SELECT NFCe_Transmitida, NFCE_protocolo, arquivo_XML_Enviado FROM nfce WHERE numero = ?"),
                                 {offline.registro});
        return s && s->next() ? QStringList{s->value(0).toBool() ? QStringLiteral("true") : QStringLiteral("false"),
                                            s->value(1).toString(), s->value(2).toString()}
                              : QStringList();
    };
    canal.conexao = true;
    canal.passos = {lote(225)};
    QString erro;
    // A rejection returns false with an error starting with its code, and the row stays unsent.
    EXPECT_FALSE(TransmitirContingencia(ambiente, offline.registro, &erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("225"))) << erro.toStdString();
    EXPECT_EQ(linha().value(0), QStringLiteral("false"));
    // An answer lost after authorising is settled by the status query, which brings the protocol
    // and renames the file to <key>.xml.
    canal.passos = {semResposta(), situacao(100)};
    EXPECT_TRUE(TransmitirContingencia(ambiente, offline.registro, &erro)) << erro.toStdString();
    EXPECT_EQ(linha(), (QStringList{"true", "135260000000099", offline.nfce->chave + QStringLiteral(".xml")}));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("dados/xml/nfce/") + offline.nfce->chave + QStringLiteral(".xml"))));

    // Asked again later: cancelled at the authoriser, then not there at all.
    canal.passos = {situacao(101)};
    // Returns the status found; 101 marks the row cancelled.
    EXPECT_EQ(ConsultarSemProtocolo(ambiente, offline.registro, &erro), 101);
    auto cancelada = banco->consulta(QStringLiteral("SELECT nfce_cancelada FROM nfce WHERE numero = ?"), {offline.registro});
    ASSERT_TRUE(cancelada && cancelada->next());
    EXPECT_TRUE(cancelada->value(0).toBool());
    canal.passos = {situacao(217)};
    // 217 leaves the row marked as not transmitted.
    EXPECT_EQ(ConsultarSemProtocolo(ambiente, offline.registro, &erro), 217);
    EXPECT_EQ(linha().value(0), QStringLiteral("false"));
}

ORVEX_NOS_DOIS_MOTORES(EmissaoNoBanco);

// confnf.xml: recreated with its defaults when missing; a field left out keeps
// its default; the NF-e set-up writes its own library codes when it creates it.
TEST(AjustesWebServices, ArquivoRecriadoELidoCampoACampo)
{
    QTemporaryDir pasta;
    // The file name is fixed, inside the folder passed to carrega.
    const QString arquivo = pasta.filePath(arquivoAjustesWebServices);
    // The file is missing, so carrega writes it with the defaults and returns them.
    const AjustesWebServices padrao = AjustesWebServices::carrega(pasta.path());
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(padrao.TimeOut, 10000);
    EXPECT_EQ(padrao.SSLLib, 4);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only three fields; retentativas holds text that is not a number.
    f.write("<?xml version=\"1.0\"?><confnf><TimeOut>30000</TimeOut><AjustaAguardaConsultaRet>true</AjustaAguardaConsultaRet>"
            "<retentativas>x</retentativas></confnf>");
    f.close();
    const AjustesWebServices lido = AjustesWebServices::carrega(pasta.path());
    EXPECT_EQ(lido.TimeOut, 30000);
    EXPECT_TRUE(lido.AjustaAguardaConsultaRet);
    EXPECT_EQ(lido.retentativas, 3) << "um valor que não é número fica o padrão";
    // Tentativas is absent from the file and keeps its default of 5.
    EXPECT_EQ(lido.Tentativas, 5);
    QFile::remove(arquivo);
    // After the file is removed, the second argument true makes the recreated file carry SSLLib 3
    // instead of the default 4.
    EXPECT_EQ(AjustesWebServices::carrega(pasta.path(), true).SSLLib, 3);
}
