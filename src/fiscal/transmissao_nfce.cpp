/*
 * Sends NFC-e documents and events to the authoriser through `AmbienteTransmissao::canal`, and
 * keeps their outcome in the `nfce` rows, the `nfce4` log and the files of the data folder.
 * `TransmitirNFCe` builds a document, saves its row before each send and follows each answer:
 * authorised, offline, rejected, denied or still unknown. `ConsultarSemProtocolo`,
 * `TransmitirContingencia`, `CancelarNFCe` and `InutilizarNumero` then act on a stored row by its
 * `numero`. `ProcessarPendenciasNFCe` sweeps the last four days, first voiding the gaps between
 * numbers and then settling each pending row. All of them share state through the row flags and
 * through `cupom.nfce_numero`.
 */
#include "transmissao_nfce.h"

#include "assinatura.h"
#include "certificado.h"
#include "config_fiscal.h"
#include "gerador_nfce.h"
#include "registro_nfce.h"

#include "data/banco.h"
#include "data/config_loja.h"
#include "data/contadores.h"
#include "data/relogio.h"
#include "net/arquivos.h"
#include "net/servicos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orvex {

namespace {

// The text logged in `nfce4` for each ordinary send and for its missing answers.
const QString operacaoNormal = QStringLiteral("TRANSMISSÃO NORMAL DA NFCE");

// What an answer says: its own status and, when it carries one, the protocol's.
struct Leitura {
    // The first status found outside protNFe: the batch's status for a send, or the key's status
    // for a consult.
    int cStat = 0;
    QString xMotivo;
    int cStatProtocolo = 0;
    QString xMotivoProtocolo, nProt;
    // The element's exact text as received, so that the nfeProc keeps the protocol byte for byte.
    QByteArray protNFe;
};

// Reads the answer once. At protNFe it reads the protocol's fields with a second reader and cuts
// the element out of the text. An answer with outer cStat 104 and a protocol with 100 gives
// `cStat` 104 and `cStatProtocolo` 100.
Leitura le(const QByteArray &retorno)
{
    Leitura l;
    const QString texto = QString::fromUtf8(retorno);
    QXmlStreamReader r(texto);
    bool noProtocolo = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"protNFe") {
            // `characterOffset` points just past the start tag, so the last '<' before it is where
            // "<protNFe" begins.
            const qsizetype inicio = texto.lastIndexOf(u'<', r.characterOffset() - 1);
            noProtocolo = true;
            // Read its fields while keeping the element whole for the nfeProc.
            QXmlStreamReader p(texto.mid(inicio));
            while (!p.atEnd()) {
                p.readNext();
                if (p.isStartElement() && p.name() == u"cStat")
                    l.cStatProtocolo = p.readElementText().toInt();
                else if (p.isStartElement() && p.name() == u"xMotivo")
                    l.xMotivoProtocolo = p.readElementText();
                else if (p.isStartElement() && p.name() == u"nProt")
                    l.nProt = p.readElementText();
                else if (p.isEndElement() && p.name() == u"protNFe")
                    break;
            }
            // Skipping to the end tag moves the offset past "</protNFe>", so the slice from
            // `inicio` covers the whole element.
            r.skipCurrentElement();
            l.protNFe = texto.mid(inicio, r.characterOffset() - inicio).toUtf8();
            continue;
        }
        // Once a protNFe has been seen, later cStat and xMotivo elements are ignored. Only the
        // first of each is taken.
        if (!noProtocolo && r.isStartElement() && r.name() == u"cStat" && l.cStat == 0)
            l.cStat = r.readElementText().toInt();
        else if (!noProtocolo && r.isStartElement() && r.name() == u"xMotivo" && l.xMotivo.isEmpty())
            l.xMotivo = r.readElementText();
    }
    return l;
}

// The statuses the code handles as authorised. Elsewhere a status counts only when a non-empty
// nProt comes with it.
bool autorizado(int cStat)
{
    return cStat == 100 || cStat == 150;
}

bool denegado(int cStat)
{
    // Statuses that end a send as Denegada, with no further try.
    return cStat == 110 || cStat == 301 || cStat == 302;
}

// The maker's archive gets a copy of each authorised document, sent from
// the working folder's "temp" and removed after; the authorisation stands
// whether or not the archive took it.
void arquiva(const AmbienteTransmissao &a, const QString &chave, const QByteArray &proc)
{
    // Without a maker's archive nothing is written or sent.
    if (!a.servicos)
        return;
    const QString copia =
        QDir(a.emissao.pastaTrabalho).filePath(QStringLiteral("temp/nfce_") + chave + QStringLiteral(".xml"));
    // Creates the `temp` folder when it is missing, so the atomic write has somewhere to go.
    QDir().mkpath(QFileInfo(copia).absolutePath());
    // When the copy cannot be written, the archive is skipped without any error.
    if (!grava_atomico(copia, proc))
        return;
    a.servicos->envia_servico(a.servicos->endereco_servicos(), a.servicos->chave_servico(), copia);
    // The temporary copy is removed whatever the send returned.
    QFile::remove(copia);
}

// The sale lets its number go: its next emission draws a new one.
void soltaNumero(const Banco &loja, qlonglong venda, int nNF)
{
    // Both conditions must hold, so a sale that has already moved to another number keeps it.
    loja.executa(QStringLiteral("UPDATE cupom SET nfce_numero = NULL, nfce_cnf = NULL WHERE numero = ? AND nfce_numero = ?"),
                 {venda, nNF});
}

// The document last sent for this key of this sale when it got no final
// answer (none at all, or a temporary refusal): nothing when it was never
// sent, was answered with a rejection (then a new one is built), or its file
// is gone.
std::optional<QByteArray> semResposta(const AmbienteTransmissao &a, const NfceAssinada &nfce, qlonglong venda)
{
    const Banco &loja = a.emissao.loja;
    // Only an untransmitted row with the same number, key and sale qualifies. A document rebuilt
    // under another key is never matched.
    auto q = loja.consulta(QStringLiteral("SELECT numero, arquivo_XML_nao_Enviado FROM nfce WHERE nfce_numero = ? AND "
                                          "nfce_chave = ? AND NFCE_Numero_da_Venda = ? AND NFCe_Transmitida IS NOT TRUE"),
                           {nfce.nNF, nfce.chave, venda});
    if (!q || !q->next())
        return std::nullopt;
    const int registro = q->value(0).toInt();
    const QString arquivo = q->value(1).toString();
    // The last logged answer for the row, by date and then time.
    auto ultimo = loja.consulta(QStringLiteral("SELECT cStat FROM nfce4 WHERE numero = ? ORDER BY data DESC, hora DESC"),
                                {registro});
    if (ultimo && ultimo->next()) {
        const int cStat = ultimo->value(0).toInt();
        // The last status decides. 0, which is logged when no answer arrived, and 204 keep the
        // stored XML. Any other status from 200 to 999, for example 539, returns nothing, so a new
        // signature is made.
        if (cStat >= 200 && cStat < 1000 && cStat != 204)
            return std::nullopt;
    }
    const auto texto = a.arquivos.recebe_texto(pasta_xml_nfce(a.pastaDados), arquivo);
    // A file that is missing, or that does not contain this key, returns nothing instead of
    // sending a different document.
    if (!texto || !texto->contains(nfce.chave))
        return std::nullopt;
    return texto->toUtf8();
}

// The row of a document and its XML as it was recorded.
struct Registro {
    int nNF = 0;
    QString chave, arquivoNaoEnviado;
    QByteArray xml;
};

// Loads the row by its `numero` together with the signed XML from its not-sent file, never the
// nfeProc. Each failure sets `erro`: a missing row, or an empty or missing file.
std::optional<Registro> carrega(const AmbienteTransmissao &a, int registro, QString *erro)
{
    auto q = a.emissao.loja.consulta(QStringLiteral("SELECT nfce_numero, nfce_chave, arquivo_XML_nao_Enviado FROM nfce "
                                                    "WHERE numero = ?"),
                                     {registro}, erro);
    if (!q)
        return std::nullopt;
    if (!q->next()) {
        if (erro)
            *erro = QStringLiteral("A NFC-e de registro %1 não foi encontrada.").arg(registro);
        return std::nullopt;
    }
    Registro r{q->value(0).toInt(), q->value(1).toString(), q->value(2).toString(), {}};
    const auto texto = a.arquivos.recebe_texto(pasta_xml_nfce(a.pastaDados), r.arquivoNaoEnviado);
    if (!texto || texto->isEmpty()) {
        if (erro)
            *erro = QStringLiteral("O XML %1 da NFC-e %2 não foi encontrado na pasta de dados.").arg(r.arquivoNaoEnviado).arg(r.nNF);
        return std::nullopt;
    }
    r.xml = texto->toUtf8();
    return r;
}

// The authorised document kept as its nfeProc and its row marked.
bool registraAutorizada(const AmbienteTransmissao &a, int registro, const Registro &r, const QString &nProt,
                        const QByteArray &protNFe, QString *erro)
{
    // The order is file, then archive, then row. When the nfeProc cannot be written, the row stays
    // untransmitted and a later sweep can try again.
    const QString arquivo = r.chave + QStringLiteral(".xml");
    const QByteArray proc = nfe_proc(r.xml, protNFe);
    if (!a.arquivos.envia_texto(QString::fromUtf8(proc), pasta_xml_nfce(a.pastaDados), arquivo)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar %1 na pasta de dados.").arg(arquivo);
        return false;
    }
    arquiva(a, r.chave, proc);
    return a.emissao.loja.executa(QStringLiteral("UPDATE nfce SET arquivo_XML_Enviado = ?, NFCe_Transmitida = ?, "
                                                 "NFCE_protocolo = ? WHERE numero = ?"),
                                  {arquivo, true, nProt, registro}, erro);
}

int tpAmbDaLoja(const Banco &loja)
{
    // When the shop's fiscal settings cannot be read, 2 is used.
    const auto config = ConfigFiscal::le(loja);
    return config ? config->tpAmb() : 2;
}

} // namespace

// Asks the authoriser about the row's key and returns the outer status of the answer. It returns
// nothing when no answer came or the row or file failed to load. Every answer is logged.
std::optional<int> ConsultarSemProtocolo(const AmbienteTransmissao &ambiente, int registro, QString *erro, QString *xMotivo)
{
    const auto r = carrega(ambiente, registro, erro);
    if (!r)
        return std::nullopt;
    const RespostaSefaz resposta =
        ambiente.canal.chama(ServicoSefaz::ConsultaProtocolo, cons_sit_nfe(r->chave, tpAmbDaLoja(ambiente.emissao.loja)));
    if (!resposta.chegou || resposta.retorno.isEmpty()) {
        if (erro)
            *erro = resposta.erro;
        return std::nullopt;
    }
    const Leitura l = le(resposta.retorno);
    if (xMotivo)
        *xMotivo = l.xMotivo;
    const Banco &loja = ambiente.emissao.loja;
    registra_retorno_nfce(loja, registro, ambiente.emissao.relogio.agora(), l.cStat, l.xMotivo,
                          QStringLiteral("CONSULTA NFCe SEM PROTOCOLO"), l.nProt);
    // Authorised with a protocol: the nfeProc is stored and the row marked transmitted. A failure
    // there goes to `erro` but does not change the status returned.
    if (autorizado(l.cStat) && !l.nProt.isEmpty())
        registraAutorizada(ambiente, registro, *r, l.nProt, l.protNFe, erro);
    else if (l.cStat == 101)
        loja.executa(QStringLiteral("UPDATE nfce SET nfce_cancelada = ?, NFCE_protocolo = ?, NFCe_Transmitida = ? WHERE numero = ?"),
                     {true, l.nProt, true, registro}, erro);
    else if (l.cStat == 217)
        loja.executa(QStringLiteral("UPDATE nfce SET NFCe_Transmitida = ? WHERE numero = ?"), {false, registro}, erro);
    return l.cStat;
}

// Sends a stored offline document again and returns true only when it ends authorised and
// recorded, either through this answer or through a consult.
bool TransmitirContingencia(const AmbienteTransmissao &ambiente, int registro, QString *erro)
{
    // Nothing is loaded or sent while the authoriser cannot be reached.
    if (!ambiente.canal.alcancavel()) {
        if (erro)
            *erro = QStringLiteral("Sem comunicação com o autorizador.");
        return false;
    }
    const auto r = carrega(ambiente, registro, erro);
    if (!r)
        return false;
    // The batch id is the document's number.
    const RespostaSefaz resposta = ambiente.canal.chama(ServicoSefaz::Autorizacao, envi_nfe(r->xml, r->nNF));
    if (!resposta.chegou || resposta.retorno.isEmpty()) {
        // The answer was lost: the authoriser's record tells.
        const auto situacao = ConsultarSemProtocolo(ambiente, registro, erro);
        return situacao && autorizado(*situacao);
    }
    const Leitura l = le(resposta.retorno);
    // A batch answer of 104 carries the result in its protocol: outer 104 with protocol 100 is
    // taken as 100, and the log line gets the protocol's reason.
    const int cStat = l.cStat == 104 ? l.cStatProtocolo : l.cStat;
    registra_retorno_nfce(ambiente.emissao.loja, registro, ambiente.emissao.relogio.agora(), cStat,
                          l.cStat == 104 ? l.xMotivoProtocolo : l.xMotivo, QStringLiteral("TRANSMISSÃO DE CONTINGÊNCIA"), l.nProt);
    if (autorizado(cStat) && !l.nProt.isEmpty())
        return registraAutorizada(ambiente, registro, *r, l.nProt, l.protNFe, erro);
    // After status 204, what the consult answers decides the result.
    if (cStat == 204) {
        const auto situacao = ConsultarSemProtocolo(ambiente, registro, erro);
        return situacao && autorizado(*situacao);
    }
    if (erro)
        *erro = QStringLiteral("%1 %2").arg(cStat).arg(l.cStat == 104 ? l.xMotivoProtocolo : l.xMotivo);
    return false;
}

namespace {

bool recusa(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

// The reason an event or a voiding carries: 15 to 255 characters once its
// spaces are tidied.
std::optional<QString> justificativaAceita(const QString &texto, const QString &deQue, QString *erro)
{
    const QString justificativa = texto.simplified();
    if (justificativa.size() >= 15 && justificativa.size() <= 255)
        return justificativa;
    recusa(erro, QStringLiteral("A justificativa %1 precisa ter de 15 a 255 caracteres.").arg(deQue));
    return std::nullopt;
}

// The texts of every element of that name, in order.
QStringList textos(const QByteArray &xml, const QString &nome)
{
    QStringList achados;
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == nome)
            achados << r.readElementText();
    return achados;
}

} // namespace

// Sends the cancellation event for the row's authorised key. On success it stores the
// procEventoNFe file and marks the row cancelled.
bool CancelarNFCe(const AmbienteTransmissao &ambiente, int registro, const QString &motivo, QString *erro)
{
    auto falha = [erro](const QString &mensagem) { return recusa(erro, mensagem); };
    const auto justificativa = justificativaAceita(motivo, QStringLiteral("do cancelamento"), erro);
    if (!justificativa)
        return false;
    const Banco &loja = ambiente.emissao.loja;
    // A query built as a lambda, so the row can be read again after a consult has changed it.
    auto linha = [&] {
        return loja.consulta(QStringLiteral("SELECT nfce_chave, NFCE_protocolo, nfce_cancelada FROM nfce WHERE numero = ?"),
                             {registro}, erro);
    };
    auto q = linha();
    if (!q)
        return false;
    if (!q->next())
        return falha(QStringLiteral("A NFC-e de registro %1 não foi encontrada.").arg(registro));
    if (q->value(1).toString().isEmpty()) {
        // Without a protocol the authoriser is asked first: it may have it.
        ConsultarSemProtocolo(ambiente, registro, erro);
        q = linha();
        if (!q || !q->next())
            return false;
    }
    // A row that is already cancelled returns true without sending anything.
    if (q->value(2).toBool())
        return true;
    const QString chave = q->value(0).toString();
    const QString nProt = q->value(1).toString();
    if (nProt.isEmpty())
        return falha(QStringLiteral("A NFC-e não foi autorizada: não há o que cancelar."));

    const auto config = ConfigFiscal::le(loja, erro);
    if (!config)
        return false;
    const auto certificado = certificado_do_terminal(ambiente.emissao.path, config->serie, erro);
    if (!certificado)
        return false;
    const QDateTime agora = ambiente.emissao.relogio.agora();
    // The Id is made of the event type, the key and the two-digit sequence that matches nSeqEvento
    // 1.
    const QString id = QStringLiteral("ID110111") + chave + QStringLiteral("01");
    QByteArray evento;
    {
        QXmlStreamWriter w(&evento);
        w.writeStartElement(QStringLiteral("evento"));
        w.writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
        w.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
        w.writeStartElement(QStringLiteral("infEvento"));
        w.writeAttribute(QStringLiteral("Id"), id);
        // The first two characters of the key go into cOrgao, and characters 7 to 20 into CNPJ.
        w.writeTextElement(QStringLiteral("cOrgao"), chave.left(2));
        w.writeTextElement(QStringLiteral("tpAmb"), QString::number(config->tpAmb()));
        w.writeTextElement(QStringLiteral("CNPJ"), chave.mid(6, 14));
        w.writeTextElement(QStringLiteral("chNFe"), chave);
        w.writeTextElement(QStringLiteral("dhEvento"), data_hora_xml(agora));
        w.writeTextElement(QStringLiteral("tpEvento"), QStringLiteral("110111"));
        w.writeTextElement(QStringLiteral("nSeqEvento"), QStringLiteral("1"));
        w.writeTextElement(QStringLiteral("verEvento"), QStringLiteral("1.00"));
        w.writeStartElement(QStringLiteral("detEvento"));
        w.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
        w.writeTextElement(QStringLiteral("descEvento"), QStringLiteral("Cancelamento"));
        w.writeTextElement(QStringLiteral("nProt"), nProt);
        w.writeTextElement(QStringLiteral("xJust"), *justificativa);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    }
    // Only infEvento is signed; the envEvento wrapper is added around the signed event afterwards.
    const auto assinado = assina_xml(evento, QStringLiteral("infEvento"), *certificado, erro);
    if (!assinado)
        return false;
    const QByteArray lote = QByteArrayLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>") +
                            agora.toString(QStringLiteral("hhmmsszzz")).toLatin1() + "</idLote>" + *assinado + "</envEvento>";
    const RespostaSefaz resposta = ambiente.canal.chama(ServicoSefaz::RecepcaoEvento, lote);
    if (!resposta.chegou || resposta.retorno.isEmpty())
        return falha(resposta.erro.isEmpty() ? QStringLiteral("Sem resposta do autorizador.") : resposta.erro);
    // The event's own status follows the batch's.
    const QStringList cStats = textos(resposta.retorno, QStringLiteral("cStat"));
    const QStringList motivos = textos(resposta.retorno, QStringLiteral("xMotivo"));
    // The batch's status comes before the event's, so the last cStat and the last xMotivo are the
    // event's: a batch 128 around an event 135 gives 135. An answer without any cStat gives 0.
    const int cStat = cStats.value(cStats.size() - 1).toInt();
    const QString xMotivo = motivos.value(motivos.size() - 1);
    const QString protocolo = textos(resposta.retorno, QStringLiteral("nProt")).value(0);
    registra_retorno_nfce(loja, registro, agora, cStat, xMotivo, QStringLiteral("PEDIDO DE CANCELAMENTO"), protocolo);
    // With status 573 the event is not recorded again. The result is true only when the consult
    // answers 101.
    if (cStat == 573) {
        // Already registered: the key's record says whether it was cancelled.
        const auto situacao = ConsultarSemProtocolo(ambiente, registro, erro);
        return situacao == 101;
    }
    if (cStat != 135 && cStat != 151 && cStat != 155)
        return falha(QStringLiteral("%1 %2").arg(cStat).arg(xMotivo));
    const QString texto = QString::fromUtf8(resposta.retorno);
    // The event's answer is cut from the first "<retEvento" to the last "</retEvento>". 12 is the
    // length of that end tag. When either tag is missing, the process file gets no answer part.
    const qsizetype inicio = texto.indexOf(QStringLiteral("<retEvento"));
    const qsizetype fim = texto.lastIndexOf(QStringLiteral("</retEvento>"));
    const QByteArray retEvento = inicio >= 0 && fim > inicio ? texto.mid(inicio, fim - inicio + 12).toUtf8() : QByteArray();
    const QString arquivo = QStringLiteral("canc-") + chave + QStringLiteral(".xml");
    const QByteArray proc = QByteArrayLiteral("<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">") +
                            *assinado + retEvento + "</procEventoNFe>";
    if (!ambiente.arquivos.envia_texto(QString::fromUtf8(proc), pasta_xml_nfce(ambiente.pastaDados), arquivo))
        return falha(QStringLiteral("Não foi possível gravar %1 na pasta de dados.").arg(arquivo));
    return loja.executa(QStringLiteral("UPDATE nfce SET nfce_cancelada = ?, arquivo_XML_Cancelamento = ? WHERE numero = ?"),
                        {true, arquivo, registro}, erro);
}

// Voids one number `n` (nNFIni = nNFFin) in the NFC-e series of the settings. It then keeps the
// request and the answer as "inut-<n>.xml", records the number as voided and frees it from any
// sale, all in one transaction.
bool InutilizarNumero(const AmbienteTransmissao &ambiente, int n, QString *erro, const QString &justificativa)
{
    auto falha = [erro](const QString &mensagem) { return recusa(erro, mensagem); };
    const auto xJust = justificativaAceita(justificativa, QStringLiteral("da inutilização"), erro);
    if (!xJust)
        return false;
    const Banco &loja = ambiente.emissao.loja;
    const auto config = ConfigFiscal::le(loja, erro);
    const auto configLoja = ConfigLoja::le(loja, erro);
    if (!config || !configLoja)
        return false;
    const auto certificado = certificado_do_terminal(ambiente.emissao.path, config->serie, erro);
    if (!certificado)
        return false;
    const QDateTime agora = ambiente.emissao.relogio.agora();
    const int cUF = codigo_uf(configLoja->dados.uf);
    // Every character that is neither a letter nor a digit is removed, so dots, slashes and dashes
    // do not reach the Id or the CNPJ element.
    const QString cnpj = QString(configLoja->dados.cnpj).remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z]")));
    const int serie = config->serieNfce();
    const QString ano = agora.toString(QStringLiteral("yy"));
    // The Id is "ID", cUF in 2 digits, the two-digit year, the CNPJ, "65", the series in 3 digits
    // and the number twice in 9 digits: series 1 and n 57 end in "001000000057000000057".
    const QString id = QStringLiteral("ID%1%2%3%4%5%6%7")
                           .arg(cUF, 2, 10, QChar(u'0'))
                           .arg(ano, cnpj, QStringLiteral("65"))
                           .arg(serie, 3, 10, QChar(u'0'))
                           .arg(n, 9, 10, QChar(u'0'))
                           .arg(n, 9, 10, QChar(u'0'));
    QByteArray pedido;
    {
        QXmlStreamWriter w(&pedido);
        w.writeStartElement(QStringLiteral("inutNFe"));
        w.writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
        w.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        w.writeStartElement(QStringLiteral("infInut"));
        w.writeAttribute(QStringLiteral("Id"), id);
        w.writeTextElement(QStringLiteral("tpAmb"), QString::number(config->tpAmb()));
        w.writeTextElement(QStringLiteral("xServ"), QStringLiteral("INUTILIZAR"));
        w.writeTextElement(QStringLiteral("cUF"), QString::number(cUF));
        w.writeTextElement(QStringLiteral("ano"), ano);
        w.writeTextElement(QStringLiteral("CNPJ"), cnpj);
        w.writeTextElement(QStringLiteral("mod"), QStringLiteral("65"));
        w.writeTextElement(QStringLiteral("serie"), QString::number(serie));
        w.writeTextElement(QStringLiteral("nNFIni"), QString::number(n));
        w.writeTextElement(QStringLiteral("nNFFin"), QString::number(n));
        w.writeTextElement(QStringLiteral("xJust"), *xJust);
        w.writeEndElement();
        w.writeEndElement();
    }
    const auto assinado = assina_xml(pedido, QStringLiteral("infInut"), *certificado, erro);
    if (!assinado)
        return false;
    const RespostaSefaz resposta = ambiente.canal.chama(ServicoSefaz::Inutilizacao, *assinado);
    if (!resposta.chegou || resposta.retorno.isEmpty())
        return falha(resposta.erro.isEmpty() ? QStringLiteral("Sem resposta do autorizador.") : resposta.erro);
    // The inutilização answer has no batch level, so the first cStat, xMotivo and nProt found are
    // used.
    const int cStat = textos(resposta.retorno, QStringLiteral("cStat")).value(0).toInt();
    const QString xMotivo = textos(resposta.retorno, QStringLiteral("xMotivo")).value(0);
    const QString nProt = textos(resposta.retorno, QStringLiteral("nProt")).value(0);
    // These three statuses are recorded like a success, with a log note saying that the voiding
    // was already there.
    const bool jaInutilizado = cStat == 206 || cStat == 256 || cStat == 563;
    if (cStat != 102 && !jaInutilizado)
        return falha(QStringLiteral("%1 %2").arg(cStat).arg(xMotivo));

    const QString arquivo = QStringLiteral("inut-%1.xml").arg(n);
    const QByteArray proc = QByteArrayLiteral("<ProcInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") +
                            *assinado + resposta.retorno + "</ProcInutNFe>";
    if (!ambiente.arquivos.envia_texto(QString::fromUtf8(proc), pasta_xml_nfce(ambiente.pastaDados), arquivo))
        return falha(QStringLiteral("Não foi possível gravar %1 na pasta de dados.").arg(arquivo));
    // Uses the number, so an existing row of that number (for example a failed try) is flagged
    // rather than duplicated. Otherwise a row is created under a new sequential key.
    auto existente = loja.consulta(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero = ?"), {n}, erro);
    if (!existente)
        return false;
    std::optional<int> registro;
    const bool temLinha = existente->next();
    if (temLinha)
        registro = existente->value(0).toInt();
    else if (!(registro = proximo_sequencial(loja, Contador::NFCe, erro)))
        return false;
    Transacao t(loja);
    if (temLinha)
        t.executa(QStringLiteral("UPDATE nfce SET NFCE_Numero_Inutilizado = ?, arquivo_XML_Inutilizacao = ? WHERE numero = ?"),
                  {true, arquivo, *registro});
    else
        t.insere(QStringLiteral("nfce"), {{QStringLiteral("numero"), *registro},
                                          {QStringLiteral("nfce_numero"), n},
                                          {QStringLiteral("nfce_data_emissao"), agora.date()},
                                          {QStringLiteral("nfce_hora_emissao"), agora.time()},
                                          {QStringLiteral("destinatario_codigo"), 0},
                                          {QStringLiteral("NFCE_Serie"), serie},
                                          {QStringLiteral("NFCE_Numero_Inutilizado"), true},
                                          {QStringLiteral("arquivo_XML_Inutilizacao"), arquivo}});
    t.insere(QStringLiteral("nfce4"), {{QStringLiteral("numero"), *registro},
                                       {QStringLiteral("data"), agora.date()},
                                       {QStringLiteral("hora"), agora.time()},
                                       {QStringLiteral("cStat"), cStat},
                                       {QStringLiteral("cMotivo"), xMotivo.left(200)},
                                       {QStringLiteral("protocolo"), nProt.left(50)},
                                       {QStringLiteral("obs"), jaInutilizado ? QStringLiteral("Consulta de inutilização realizada anteriormente")
                                                                             : QStringLiteral("INUTILIZACAO")}});
    // The sale that held the number lets it go: its next emission draws a new one.
    t.executa(QStringLiteral("UPDATE cupom SET nfce_numero = NULL, nfce_cnf = NULL WHERE nfce_numero = ?"), {n});
    if (!t.commit())
        return falha(t.erro());
    return true;
}

// Voids each number strictly between `de` and `ate` that has no `nfce` row: from 10 to 14 it looks
// at 11, 12 and 13. Each success or failure is added to `resumo`.
void InutilizarLacunas(const AmbienteTransmissao &ambiente, int de, int ate, ResumoPendencias &resumo)
{
    const Banco &loja = ambiente.emissao.loja;
    const QDateTime agora = ambiente.emissao.relogio.agora();
    QString erro;
    for (int i = de + 1; i < ate; ++i) {
        auto existe = loja.consulta(QStringLiteral("SELECT 1 FROM nfce WHERE nfce_numero = ?"), {i});
        // A failed query skips the number, just like an existing row does.
        if (!existe || existe->next())
            continue;
        auto recente = loja.consulta(QStringLiteral("SELECT data, hora FROM cupom WHERE nfce_numero = ?"), {i});
        // A number a sale took less than 600 seconds ago is left alone, since its emission may
        // still be under way: a sale stamped 599 seconds before now is skipped, one stamped 600
        // seconds before is voided.
        if (recente && recente->next() && QDateTime(recente->value(0).toDate(), recente->value(1).toTime()).secsTo(agora) < 600)
            continue;
        if (InutilizarNumero(ambiente, i, &erro))
            ++resumo.inutilizadas;
        else
            resumo.falhas << QStringLiteral("Inutilização do número %1: %2").arg(i).arg(erro);
    }
}

// Settles one row. The row is read again here, so a row that an earlier step of the sweep has
// already settled is left alone.
void ProcessarPendencia(const AmbienteTransmissao &ambiente, int registro, const QString &motivoCancelamento,
                        ResumoPendencias &resumo)
{
    const Banco &loja = ambiente.emissao.loja;
    QString erro;
    auto falhou = [&](const QString &o) { resumo.falhas << o + QStringLiteral(": ") + erro; };
    auto q = loja.consulta(QStringLiteral("SELECT nfce_numero, NFCE_Emitida_em_Contingencia, NFCE_Numero_da_Venda FROM nfce "
                                          "WHERE numero = ? AND NFCe_Transmitida IS NOT TRUE AND NFCE_Numero_Inutilizado IS "
                                          "NOT TRUE AND NFCe_Arquivada IS NOT TRUE AND nfce_cancelada IS NOT TRUE"),
                           {registro});
    if (!q || !q->next())
        return;
    const int nNF = q->value(0).toInt();
    const QVariant venda = q->value(2);
    // An offline document is sent again and never consulted first.
    if (q->value(1).toBool()) {
        if (TransmitirContingencia(ambiente, registro, &erro))
            ++resumo.transmitidas;
        else
            falhou(QStringLiteral("Transmissão da NFC-e %1").arg(nNF));
        return;
    }
    const auto situacao = ConsultarSemProtocolo(ambiente, registro, &erro);
    if (!situacao) {
        falhou(QStringLiteral("Consulta da NFC-e %1").arg(nNF));
        return;
    }
    // Only statuses the code treats as authorised, and 217, lead to an action. Any other status
    // leaves the row as it is for the next sweep.
    if (autorizado(*situacao)) {
        // Authorised after all: it stays its sale's document, unless that
        // sale already has another authorised one.
        auto outra = loja.consulta(QStringLiteral("SELECT 1 FROM nfce WHERE NFCE_Numero_da_Venda = ? AND numero <> ? "
                                                  "AND NFCe_Transmitida = ? AND nfce_cancelada IS NOT TRUE"),
                                   {venda, registro, true});
        if (outra && outra->next()) {
            // The sale already has another authorised row that is not cancelled, so this one is
            // cancelled with the given reason.
            if (CancelarNFCe(ambiente, registro, motivoCancelamento, &erro))
                ++resumo.canceladas;
            else
                falhou(QStringLiteral("Cancelamento da NFC-e %1").arg(nNF));
        } else {
            // The sale points to this number again, so it is treated as the sale's document.
            loja.executa(QStringLiteral("UPDATE cupom SET nfce_numero = ? WHERE numero = ?"), {nNF, venda});
            ++resumo.transmitidas;
        }
    } else if (*situacao == 217) {
        // After status 217, the row's number is voided.
        if (InutilizarNumero(ambiente, nNF, &erro))
            ++resumo.inutilizadas;
        else
            falhou(QStringLiteral("Inutilização do número %1").arg(nNF));
    }
}

// Sweeps the rows dated from four days before today. Gaps are voided first, then the pending rows
// are processed in number order. A failed query for pending rows yields an empty list.
ResumoPendencias ProcessarPendenciasNFCe(const AmbienteTransmissao &ambiente, const QString &motivoCancelamento)
{
    ResumoPendencias resumo;
    const Banco &loja = ambiente.emissao.loja;
    const QDate desde = ambiente.emissao.relogio.agora().date().addDays(-4);

    // The gaps between the numbers recorded in these days.
    auto faixa = loja.consulta(QStringLiteral("SELECT MIN(nfce_numero), MAX(nfce_numero) FROM nfce WHERE nfce_data_emissao >= ?"),
                               {desde});
    // A MIN of null means no row in the period, so no gap is searched.
    if (faixa && faixa->next() && !faixa->value(0).isNull())
        InutilizarLacunas(ambiente, faixa->value(0).toInt(), faixa->value(1).toInt(), resumo);

    const auto pendentes = loja.registros(
        QStringLiteral("SELECT numero FROM nfce WHERE nfce_data_emissao >= ? AND NFCe_Transmitida IS NOT TRUE AND "
                       "NFCE_Numero_Inutilizado IS NOT TRUE AND NFCe_Arquivada IS NOT TRUE AND nfce_cancelada IS NOT TRUE "
                       "ORDER BY nfce_numero"),
        {desde});
    for (const QSqlRecord &p : pendentes.value_or(QList<QSqlRecord>{}))
        ProcessarPendencia(ambiente, p.value(0).toInt(), motivoCancelamento, resumo);
    return resumo;
}

// Makes at most two TCP connections, 50 ms apart, each waiting up to `esperaMs`. It returns true
// at the first connection, which is closed at once.
bool internet_disponivel(const QString &host, quint16 porta, int esperaMs)
{
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        if (tentativa > 0)
            QThread::msleep(50);
        QTcpSocket socket;
        socket.connectToHost(host, porta);
        if (socket.waitForConnected(esperaMs)) {
            socket.abort();
            return true;
        }
    }
    return false;
}

CanalHttps::CanalHttps(ClienteSefaz &cliente, QString alvo)
    : m_cliente(cliente)
    , m_alvo(std::move(alvo))
{
}

RespostaSefaz CanalHttps::chama(ServicoSefaz servico, const QByteArray &payload)
{
    return m_cliente.chama(servico, payload);
}

bool CanalHttps::alcancavel()
{
    // `m_alvo` is read as "host:port": "proxy:8080" checks port 8080 on proxy. A host given
    // without a port yields port 0, which counts as unreachable.
    QString host = m_alvo.section(u':', 0, 0).trimmed();
    quint16 porta = quint16(m_alvo.section(u':', 1).toUInt());
    if (host.isEmpty()) {
        // With no host configured, the authorisation address is used: its port, or 80 for http and
        // 443 for any other scheme.
        const QUrl url(m_cliente.endereco(ServicoSefaz::Autorizacao).value_or(QString()));
        host = url.host();
        porta = quint16(url.port(url.scheme() == u"http" ? 80 : 443));
    }
    return !host.isEmpty() && porta != 0 && internet_disponivel(host, porta);
}

bool InutilizarNumeroManual(const AmbienteTransmissao &ambiente, int n, const QString &justificativa, QString *erro)
{
    return InutilizarNumero(ambiente, n, erro, justificativa);
}

// Returns the best file a row has: the sent nfeProc when it has one, otherwise the signed document
// that was not sent. Names are trimmed, and an empty name or file counts as not found.
std::optional<QByteArray> CarregarDocumentoNFCe(const Banco &loja, ArquivosDados &arquivos, const QString &pastaDados,
                                                int registro, QString *erro)
{
    auto q = loja.consulta(QStringLiteral("SELECT arquivo_XML_Enviado, arquivo_XML_nao_Enviado, nfce_numero FROM nfce "
                                          "WHERE numero = ?"),
                           {registro}, erro);
    if (!q)
        return std::nullopt;
    if (!q->next()) {
        recusa(erro, QStringLiteral("A NFC-e de registro %1 não foi encontrada.").arg(registro));
        return std::nullopt;
    }
    const QString enviado = q->value(0).toString().trimmed();
    const QString arquivo = enviado.isEmpty() ? q->value(1).toString().trimmed() : enviado;
    const auto texto = arquivo.isEmpty() ? std::nullopt : arquivos.recebe_texto(pasta_xml_nfce(pastaDados), arquivo);
    if (!texto || texto->isEmpty()) {
        recusa(erro, QStringLiteral("O XML da NFC-e %1 não foi encontrado na pasta de dados.").arg(q->value(2).toInt()));
        return std::nullopt;
    }
    return texto->toUtf8();
}

QByteArray envi_nfe(const QByteArray &nfe, qlonglong idLote)
{
    // indSinc 1 asks for a synchronous answer, so the protocol comes back with the send itself.
    return QByteArrayLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>") +
           QByteArray::number(idLote) + "</idLote><indSinc>1</indSinc>" + nfe + "</enviNFe>";
}

QByteArray cons_sit_nfe(const QString &chave, int tpAmb)
{
    return QByteArrayLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>") +
           QByteArray::number(tpAmb) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + chave.toLatin1() + "</chNFe></consSitNFe>";
}

// Builds, saves and sends the NFC-e of sale `venda`. It returns the outcome with the last status
// and reason, the row's key and any messages. A document that was built is returned in `r.nfce` in
// every case except the no-contingency exit.
ResultadoTransmissao TransmitirNFCe(const AmbienteTransmissao &ambiente, qlonglong venda, int cliente, int numero)
{
    ResultadoTransmissao r;
    const AmbienteEmissao &emissao = ambiente.emissao;
    const Banco &loja = emissao.loja;
    QString erro;
    bool schema = false;
    auto nfce = GerarNFCe(emissao, venda, numero, std::nullopt, &erro, &schema);
    if (nfce) {
        // Checked before any send, so a number that belongs to another document is never
        // transmitted under this key.
        if (const auto outra = numero_ocupado(loja, nfce->nNF, nfce->chave, venda)) {
            // The number the sale held belongs to another document: it is let go and a new one drawn.
            r.mensagem << QStringLiteral("O número %1 já pertencia à NFC-e de chave %2: emitida com um novo número.")
                              .arg(nfce->nNF)
                              .arg(*outra);
            soltaNumero(loja, venda, nfce->nNF);
            nfce = GerarNFCe(emissao, venda, 0, std::nullopt, &erro, &schema);
        }
    }
    // `schema` tells a document that failed validation from one that could not be built.
    if (!nfce) {
        r.retorno = schema ? RetornoTransmissao::ErroSchema : RetornoTransmissao::ErroGeracao;
        r.mensagem << erro;
        return r;
    }
    // After a try that got no final answer the authoriser may already hold
    // this key: the very document it may hold is sent again, not a new signature.
    if (auto anterior = semResposta(ambiente, *nfce, venda))
        nfce->xml = std::move(*anterior);

    // Six tries, a moment apart, before the authoriser counts as unreachable.
    bool alcancavel = false;
    // The loop stops at the first check that succeeds.
    for (int i = 0; i < 6 && !alcancavel; ++i)
        alcancavel = ambiente.canal.alcancavel();

    // Saves, or saves again, the row of the current document and keeps its key in `r.registro`.
    // Each call of `registra` below follows a successful call of this, so the log line goes to
    // this row.
    auto grava = [&](const std::optional<ProtocoloNfce> &protocolo) {
        const auto registro = GravarNFCe(loja, ambiente.arquivos, ambiente.pastaDados, *nfce, venda, cliente, protocolo, &erro);
        if (!registro)
            r.mensagem << erro;
        else
            r.registro = *registro;
        return registro.has_value();
    };
    auto registra = [&](int cStat, const QString &xMotivo, const QString &operacao, const QString &nProt) {
        registra_retorno_nfce(loja, r.registro, emissao.relogio.agora(), cStat, xMotivo, operacao, nProt);
    };

    if (!alcancavel) {
        const auto config = ConfigFiscal::le(loja, &erro);
        // 9999 is set whenever the authoriser cannot be reached, whether or not the document is
        // issued offline.
        r.cStat = 9999;
        if (!config || !config->NFCE_Emitir_Contingencia) {
            r.xMotivo = QStringLiteral("Nota não enviada - Sem comunicação");
            return r;
        }
        // The same number, issued offline: the key changes with tpEmis.
        nfce = GerarNFCe(emissao, venda, nfce->nNF,
                         Contingencia{emissao.relogio.agora(), QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ")}, &erro,
                         &schema);
        if (!nfce) {
            r.retorno = schema ? RetornoTransmissao::ErroSchema : RetornoTransmissao::ErroGeracao;
            r.mensagem << erro;
            return r;
        }
        // The offline document is saved without a protocol. Its row is what
        // `ProcessarPendenciasNFCe` sends later through `TransmitirContingencia`.
        if (!grava(std::nullopt)) {
            r.retorno = RetornoTransmissao::ErroGeracao;
            return r;
        }
        r.retorno = RetornoTransmissao::Contingencia;
        r.xMotivo = QStringLiteral("NFCe emitida em contingência (Transmitir depois)");
        registra(r.cStat, r.xMotivo, QStringLiteral("EMISSÃO EM CONTINGÊNCIA"), QString());
        r.nfce = nfce;
        return r;
    }

    // Asks the authoriser what became of a key (this document's by default):
    // the outcome of a send whose answer was lost, or of a duplicate.
    auto consulta = [&](const QString &chave = {}) -> std::optional<Leitura> {
        const RespostaSefaz resposta = ambiente.canal.chama(
            ServicoSefaz::ConsultaProtocolo, cons_sit_nfe(chave.isEmpty() ? nfce->chave : chave, nfce->tpAmb));
        if (!resposta.chegou || resposta.retorno.isEmpty())
            return std::nullopt;
        const Leitura l = le(resposta.retorno);
        registra(l.cStat, l.xMotivo, QStringLiteral("CONSULTA NFCe SEM PROTOCOLO"), l.nProt);
        return l;
    };
    // The result is reported as 100 even when the status was 150. The maker's archive gets the
    // nfeProc only when the row and file were saved.
    auto autoriza = [&](const Leitura &l) {
        r.retorno = RetornoTransmissao::Autorizada;
        r.cStat = 100;
        r.xMotivo = l.xMotivoProtocolo;
        r.nProt = l.nProt;
        if (grava(ProtocoloNfce{l.nProt, l.protNFe}))
            arquiva(ambiente, nfce->chave, nfe_proc(nfce->xml, l.protNFe));
        r.nfce = nfce;
    };

    // `retentativas` + 1 sends at most: with 2 that is three. Each try saves the row before
    // sending, so the row of this number is kept current and no send leaves without a saved
    // record.
    for (int tentativa = 0; tentativa <= ambiente.retentativas; ++tentativa) {
        if (!grava(std::nullopt)) {
            r.retorno = RetornoTransmissao::ErroGeracao;
            return r;
        }
        const RespostaSefaz resposta = ambiente.canal.chama(ServicoSefaz::Autorizacao, envi_nfe(nfce->xml, nfce->nNF));
        // Set at the start of each try, so a try that only ends in the loop returns NaoEnviada
        // along with the last status.
        r.retorno = RetornoTransmissao::NaoEnviada;
        if (!resposta.chegou || resposta.retorno.isEmpty()) {
            r.mensagem << resposta.erro;
            registra(0, resposta.erro, operacaoNormal, QString());
            // When a send got no answer, a consult first checks whether the document was
            // authorised anyway, and only then does the loop try again.
            if (const auto l = consulta(); l && autorizado(l->cStat) && !l->nProt.isEmpty()) {
                autoriza(*l);
                return r;
            }
            continue;
        }
        const Leitura l = le(resposta.retorno);
        const int cStat = l.cStat == 104 ? l.cStatProtocolo : l.cStat;
        const QString xMotivo = l.cStat == 104 ? l.xMotivoProtocolo : l.xMotivo;
        registra(cStat, xMotivo, operacaoNormal, l.nProt);
        r.cStat = cStat;
        r.xMotivo = xMotivo;
        if (autorizado(cStat) && !l.nProt.isEmpty()) {
            autoriza(l);
            return r;
        }
        // A 204 that the consult does not confirm as authorised falls through to the range check
        // below and ends as Rejeitada.
        if (cStat == 204) {
            // Already there: the authoriser's record is the truth.
            if (const auto c = consulta(); c && autorizado(c->cStat) && !c->nProt.isEmpty()) {
                autoriza(*c);
                return r;
            }
        }
        if (cStat == 539) {
            // The authoriser holds this number under another key: what that key is decides.
            static const QRegularExpression citada(QStringLiteral("chNFe:\\s*(\\d{44})"));
            // The other key is taken from the reason text: 44 digits after "chNFe:". When none is
            // found no consult is made and the else branch applies.
            const QString outra = citada.match(xMotivo).captured(1);
            const auto c = outra.isEmpty() ? std::nullopt : consulta(outra);
            // Characters 36 to 43 of the other key are compared with this document's cNF. A match
            // that is also authorised means the same sale's code, so the number stays with the
            // sale.
            if (outra.mid(35, 8) == nfce->cNF && c && autorizado(c->cStat)) {
                // This sale's own earlier try, authorised: the sale is covered and keeps its number.
                r.mensagem << QStringLiteral("A NFC-e nº %1 desta venda já foi autorizada com a chave %2 (protocolo %3): "
                                             "resolva pelo gerenciador de NFC-e.")
                                  .arg(nfce->nNF)
                                  .arg(outra, c->nProt);
            } else {
                // Another document's number: never used again; this try is put aside.
                soltaNumero(loja, venda, nfce->nNF);
                // The archived flag keeps this row out of the pending sweep, which skips rows
                // marked `NFCe_Arquivada`.
                loja.executa(QStringLiteral("UPDATE nfce SET NFCe_Arquivada = ? WHERE numero = ?"), {true, r.registro});
                r.mensagem << QStringLiteral("O número %1 já foi usado pela chave %2: a próxima emissão usará um novo número.")
                                  .arg(nfce->nNF)
                                  .arg(outra);
            }
            r.retorno = RetornoTransmissao::Rejeitada;
            r.nfce = nfce;
            return r;
        }
        if (denegado(cStat)) {
            r.retorno = RetornoTransmissao::Denegada;
            r.nfce = nfce;
            return r;
        }
        // Any other status from 200 to 999 ends the send. A status below 200 that is not
        // authorised goes on to the next try.
        if (cStat >= 200 && cStat < 1000) {
            r.retorno = RetornoTransmissao::Rejeitada;
            r.nfce = nfce;
            return r;
        }
    }
    r.nfce = nfce;
    return r;
}

} // namespace orvex
