/*
 * Simulates the NF-e authoriser's web services in memory. atende takes a service and its request
 * XML, draws that service's next scripted step and hands the request to one handler per service;
 * each handler reads the request with campos and builds its reply from tag. The handlers share a
 * store of authorised or denied notes with their events, receipts from asynchronous batches and
 * voided number ranges, plus one counter that numbers every protocol and receipt. grava writes the
 * store as JSON when notes, receipts or voids change, and carrega loads a saved store into it. A
 * script parsed by le_roteiro can force a status code, or the Silencia or Derruba conduct, per
 * service.
 */
#include "autorizador.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace orvex::sim {

namespace {

// Used as the xmlns of every reply's root element.
const QString nsNfe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// A service's namespace is this prefix followed by its wsdl name.
const QString nsWsdl = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");

struct DadosServico {
    ServicoSefaz servico;
    // The short name used in script text and returned by nomeServico.
    const char *nome;
    // The suffix that, after nsWsdl, gives the service's namespace.
    const char *wsdl;
};
// dados indexes this array by the enum's value, so there must be one entry per enum value, in the
// enum's order.
const DadosServico servicos[] = {
    {ServicoSefaz::Autorizacao, "autorizacao", "NFeAutorizacao4"},
    {ServicoSefaz::RetAutorizacao, "retautorizacao", "NFeRetAutorizacao4"},
    {ServicoSefaz::ConsultaProtocolo, "consulta", "NFeConsultaProtocolo4"},
    {ServicoSefaz::StatusServico, "status", "NFeStatusServico4"},
    {ServicoSefaz::RecepcaoEvento, "evento", "NFeRecepcaoEvento4"},
    {ServicoSefaz::Inutilizacao, "inutilizacao", "NFeInutilizacao4"},
    {ServicoSefaz::ConsultaCadastro, "cadastro", "CadConsultaCadastro4"},
};

const DadosServico &dados(ServicoSefaz s)
{
    return servicos[int(s)];
}

// Codes that refuse the whole batch: nothing in it was processed.
bool codigoDeLote(int cStat)
{
    // autoriza answers these with a bare retEnviNFe carrying no protNFe, whether the code was
    // forced or returned by verificaDocumento.
    return cStat == 108 || cStat == 109 || cStat == 215 || cStat == 225 || cStat == 656 || cStat == 764 ||
           cStat == 999;
}

bool autorizado(int cStat)
{
    // Together with denegado this decides which outcomes get a protocol number and are kept as
    // notes.
    return cStat == 100 || cStat == 150;
}

bool denegado(int cStat)
{
    return cStat == 110 || cStat == 301 || cStat == 302;
}

QByteArray escapa(const QString &texto)
{
    // toHtmlEscaped turns <, >, & and the double quote into entities, so request text copied into
    // a reply can't open or close elements.
    return texto.toHtmlEscaped().toUtf8();
}

QByteArray tag(const char *nome, const QString &valor)
{
    // tag("cStat", "100") gives <cStat>100</cStat>; an empty value still gives the pair, e.g.
    // <cUF></cUF>.
    return '<' + QByteArray(nome) + '>' + escapa(valor) + "</" + nome + '>';
}

// The first text of each local name in a payload, and attributes as "element@name".
QHash<QString, QString> campos(const QByteArray &xml)
{
    // Namespaces and nesting are ignored, so a name that occurs several times reports only its
    // first text; for a batch, fields such as CNPJ or nNF come from the first place they appear.
    QHash<QString, QString> c;
    QXmlStreamReader leitor(xml);
    QString atual;
    while (!leitor.atEnd()) {
        switch (leitor.readNext()) {
        case QXmlStreamReader::StartElement:
            atual = leitor.name().toString();
            for (const auto &a : leitor.attributes()) {
                // Attribute keys join element and attribute, e.g. infNFe@Id; the first such pair
                // in the document wins.
                const QString nome = atual + u'@' + a.name().toString();
                if (!c.contains(nome))
                    c.insert(nome, a.value().toString());
            }
            break;
        case QXmlStreamReader::Characters:
            // The first text after a start tag is kept even when it is only whitespace, in which
            // case it is stored trimmed to empty; clearing atual at each end tag keeps text that
            // follows a child from being credited to its parent.
            if (!atual.isEmpty() && !c.contains(atual))
                c.insert(atual, leitor.text().toString().trimmed());
            break;
        case QXmlStreamReader::EndElement:
            atual.clear();
            break;
        default:
            break;
        }
    }
    return c;
}

// The raw elements with this name, as they were sent: the stored documents
// must be the bytes the emitter signed.
QByteArrayList trechos(const QByteArray &xml, const QByteArray &nome)
{
    QByteArrayList achados;
    // The opening bracket has no '>' so that start tags with attributes match too.
    const QByteArray abre = '<' + nome;
    const QByteArray fecha = "</" + nome + '>';
    qsizetype de = 0;
    while ((de = xml.indexOf(abre, de)) >= 0) {
        const char seguinte = xml.size() > de + abre.size() ? xml.at(de + abre.size()) : '\0';
        // Only a space or '>' may follow the name, so a longer name that starts with the same
        // letters is skipped.
        if (seguinte != ' ' && seguinte != '>') {
            de += abre.size();
            continue;
        }
        // A slice runs from '<name' to the first closing tag after it and is copied byte for byte;
        // a start without any closing tag ends the search.
        const qsizetype ate = xml.indexOf(fecha, de);
        if (ate < 0)
            break;
        achados << xml.mid(de, ate + fecha.size() - de);
        // The search resumes after the closing tag, so slices never overlap.
        de = ate + fecha.size();
    }
    return achados;
}

QString semZeros(const QString &numero)
{
    // Series compare as numbers: "001" and "1" both become "1", and empty or non-numeric text
    // becomes "0".
    return QString::number(numero.toLongLong());
}

} // namespace

QString namespaceServico(ServicoSefaz s)
{
    // For ServicoSefaz::Inutilizacao this is the nsWsdl prefix followed by NFeInutilizacao4.
    return nsWsdl + QLatin1String(dados(s).wsdl);
}

QString nomeServico(ServicoSefaz s)
{
    return QLatin1String(dados(s).nome);
}

// Exact match against each of the seven entries; a namespace that matches none gives nullopt.
std::optional<ServicoSefaz> servicoDoNamespace(const QString &ns)
{
    for (const auto &d : servicos)
        if (ns == nsWsdl + QLatin1String(d.wsdl))
            return d.servico;
    return std::nullopt;
}

// Takes the script names, e.g. "status" gives ServicoSefaz::StatusServico; the match is
// case-sensitive.
std::optional<ServicoSefaz> servicoDoNome(const QString &nome)
{
    for (const auto &d : servicos)
        if (nome == QLatin1String(d.nome))
            return d.servico;
    return std::nullopt;
}

QString motivo(int cStat)
{
    // The texts carry no accents; a code not listed gets the generic text with the code in it,
    // e.g. 999 gives "Rejeicao: Erro nao catalogado (999)".
    switch (cStat) {
    case 100: return QStringLiteral("Autorizado o uso da NF-e");
    case 101: return QStringLiteral("Cancelamento de NF-e homologado");
    case 102: return QStringLiteral("Inutilizacao de numero homologado");
    case 103: return QStringLiteral("Lote recebido com sucesso");
    case 104: return QStringLiteral("Lote processado");
    case 105: return QStringLiteral("Lote em processamento");
    case 106: return QStringLiteral("Lote nao localizado");
    case 107: return QStringLiteral("Servico em Operacao");
    case 108: return QStringLiteral("Servico Paralisado Momentaneamente (curto prazo)");
    case 109: return QStringLiteral("Servico Paralisado sem Previsao");
    case 110: return QStringLiteral("Uso Denegado");
    case 128: return QStringLiteral("Lote de Evento Processado");
    case 135: return QStringLiteral("Evento registrado e vinculado a NF-e");
    case 136: return QStringLiteral("Evento registrado, mas nao vinculado a NF-e");
    case 150: return QStringLiteral("Autorizado o uso da NF-e, autorizacao fora de prazo");
    case 155: return QStringLiteral("Cancelamento homologado fora de prazo");
    case 204: return QStringLiteral("Rejeicao: Duplicidade de NF-e");
    case 206: return QStringLiteral("Rejeicao: NF-e ja esta inutilizada na Base de dados da SEFAZ");
    case 215: return QStringLiteral("Rejeicao: Falha no schema XML");
    case 217: return QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ");
    case 218: return QStringLiteral("Rejeicao: NF-e ja esta cancelada na base de dados da SEFAZ");
    case 222: return QStringLiteral("Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado");
    case 225: return QStringLiteral("Rejeicao: Falha no Schema XML do lote de NFe");
    case 241: return QStringLiteral("Rejeicao: Um numero da faixa ja foi utilizado");
    case 111: return QStringLiteral("Consulta cadastro com uma ocorrencia");
    case 112: return QStringLiteral("Consulta cadastro com mais de uma ocorrencia");
    case 259: return QStringLiteral("Rejeicao: CNPJ da consulta nao cadastrado como contribuinte na UF");
    case 256: return QStringLiteral("Rejeicao: Uma NF-e da faixa ja esta inutilizada na Base de dados da SEFAZ");
    case 297: return QStringLiteral("Rejeicao: Assinatura difere do calculado");
    case 301: return QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente");
    case 302: return QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario");
    case 539: return QStringLiteral("Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso");
    case 563: return QStringLiteral("Rejeicao: Ja existe pedido de Inutilizacao com a mesma faixa de inutilizacao");
    case 573: return QStringLiteral("Rejeicao: Duplicidade de evento");
    case 580: return QStringLiteral("Rejeicao: O evento exige uma NF-e autorizada");
    case 656: return QStringLiteral("Rejeicao: Consumo Indevido");
    case 764: return QStringLiteral("Rejeicao: Solicitada resposta sincrona para Lote com mais de uma NF-e");
    default: return QStringLiteral("Rejeicao: Erro nao catalogado (%1)").arg(cStat);
    }
}

// Entries are "service=step,step,…", separated by ';' or line breaks; a step is a code from 100 to
// 999, silencio or derruba, and a trailing * keeps it. Example: "autorizacao=105,100*" makes the
// first batch stay in processing and every later one be authorised. The first bad entry or step
// fails the whole parse.
std::optional<Roteiro> le_roteiro(const QString &texto, QString *erro)
{
    Roteiro roteiro;
    const auto falha = [erro](const QString &porque) -> std::optional<Roteiro> {
        if (erro)
            *erro = porque;
        return std::nullopt;
    };
    // Line breaks become ';', so both separators can be mixed in one text.
    QString normalizado = texto;
    normalizado.replace(u'\n', u';');
    for (const QString &parte : normalizado.split(u';', Qt::SkipEmptyParts)) {
        const QString trecho = parte.trimmed();
        if (trecho.isEmpty())
            continue;
        const qsizetype igual = trecho.indexOf(u'=');
        // An entry without '=' looks up its whole text and is then refused by the igual check.
        const auto servico = servicoDoNome(trecho.left(igual).trimmed());
        if (igual < 0 || !servico)
            return falha(QStringLiteral("serviço desconhecido em \"%1\"").arg(trecho));
        QList<Passo> passos;
        // Empty items are dropped, so "status=" gives an empty list, which proximoPasso answers
        // like no script.
        for (QString item : trecho.mid(igual + 1).split(u',', Qt::SkipEmptyParts)) {
            item = item.trimmed();
            Passo p;
            // A starred step is returned by proximoPasso without being removed, so it repeats
            // forever.
            p.sempre = item.endsWith(u'*');
            if (p.sempre)
                item.chop(1);
            bool numero = false;
            const int cStat = item.toInt(&numero);
            // 0 and 1000 are refused, so a forced code is never 0, the value the handlers read as
            // nothing forced.
            if (numero && cStat >= 100 && cStat <= 999)
                p.cStat = cStat;
            else if (item == u"silencio")
                p.conduta = Conduta::Silencia;
            else if (item == u"derruba")
                p.conduta = Conduta::Derruba;
            else
                return falha(QStringLiteral("passo inválido \"%1\"").arg(item));
            passos << p;
        }
        roteiro.insert(*servico, passos);
    }
    return roteiro;
}

Autorizador::Autorizador(Config config) : m_config(std::move(config)) {}

// An empty script clears every service; a non-empty one replaces only the services it names and
// keeps the rest.
void Autorizador::defineRoteiro(const Roteiro &roteiro)
{
    if (roteiro.isEmpty())
        m_roteiro.clear();
    for (auto it = roteiro.cbegin(); it != roteiro.cend(); ++it)
        m_roteiro.insert(it.key(), it.value());
}

// With steps 105,100* the first call returns 105 and removes it, and every later call returns 100
// and keeps it; with no steps left the default Passo comes back.
Passo Autorizador::proximoPasso(ServicoSefaz servico)
{
    auto it = m_roteiro.find(servico);
    if (it == m_roteiro.end() || it->isEmpty())
        return {};
    const Passo p = it->first();
    if (!p.sempre)
        it->removeFirst();
    return p;
}

Autorizador::Resultado Autorizador::atende(ServicoSefaz servico, const QByteArray &dados)
{
    // The step is taken even when it silences, so a silenced call still uses up a one-shot step;
    // no handler runs, so the store doesn't change.
    const Passo passo = proximoPasso(servico);
    if (passo.conduta == Conduta::Silencia)
        return {Conduta::Silencia, {}};
    QByteArray retorno;
    switch (servico) {
    case ServicoSefaz::Autorizacao: retorno = autoriza(dados, passo.cStat); break;
    case ServicoSefaz::RetAutorizacao: retorno = retAutorizacao(dados, passo.cStat); break;
    case ServicoSefaz::ConsultaProtocolo: retorno = consulta(dados, passo.cStat); break;
    case ServicoSefaz::StatusServico: retorno = status(dados, passo.cStat); break;
    case ServicoSefaz::RecepcaoEvento: retorno = evento(dados, passo.cStat); break;
    case ServicoSefaz::Inutilizacao: retorno = inutiliza(dados, passo.cStat); break;
    case ServicoSefaz::ConsultaCadastro: retorno = consultaCadastro(dados, passo.cStat); break;
    }
    // For any conduct other than Silencia the handler has already run and its changes to the store
    // stand; the conduct goes back with the reply.
    return {passo.conduta, retorno};
}

// Every reply's timestamp comes from m_config.agora; an instant of 15:30 UTC is written as
// 12:30:00 with the -03:00 offset.
QString Autorizador::dataHora() const
{
    // Brasília time, with its offset and no fractions, as the authorisers write it.
    return m_config.agora().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate);
}

// Receipts and protocols of all services draw from the one m_sequencia, which is saved with the
// store. Example: cUF "35" and sequence 7 give "135", the two-digit year, then "0000000007"; a
// one-digit cUF is padded, e.g. "5" becomes "05".
QString Autorizador::novoProtocolo(const QString &cUF)
{
    // 15 digits: a type digit, the state, the year and a sequence.
    ++m_sequencia;
    return u'1' + cUF.rightJustified(2, u'0').left(2) + m_config.agora().toString(QStringLiteral("yy")) +
           QString::number(m_sequencia).rightJustified(10, u'0');
}

// Scans every note and finds the one with the same issuer, model, series and number under any key,
// which is how a used number with a different key is caught.
const Autorizador::Nota *Autorizador::notaDoNumero(const QString &cnpj, const QString &modelo, const QString &serie,
                                                   qint64 numero) const
{
    for (const Nota &n : m_notas)
        if (n.numero == numero && n.cnpj == cnpj && n.modelo == modelo && n.serie == serie)
            return &n;
    return nullptr;
}

QByteArray Autorizador::autoriza(const QByteArray &dados, int forcado)
{
    const auto c = campos(dados);
    // The NFe slices are only counted here; every field read below comes from campos, that is from
    // the first document in the batch.
    const QByteArrayList nfes = trechos(dados, "NFe");
    const QString cUF = c.value(QStringLiteral("cUF"));
    // A missing tpAmb is answered as 2, as in the other handlers.
    const QString tpAmb = c.value(QStringLiteral("tpAmb"), QStringLiteral("2"));
    const QString dh = dataHora();
    // Every batch-level reply shares this header, so the order of these tags is the reply's order.
    auto lote = [&](int cStat, const QByteArray &resto) {
        return "<retEnviNFe xmlns=\"" + nsNfe.toUtf8() + "\" versao=\"4.00\">" + tag("tpAmb", tpAmb) +
               tag("verAplic", m_config.verAplic) + tag("cStat", QString::number(cStat)) +
               tag("xMotivo", motivo(cStat)) + tag("cUF", cUF) + tag("dhRecbto", dh) + resto + "</retEnviNFe>";
    };
    const bool sincrono = c.value(QStringLiteral("indSinc")) == u"1";
    // The checks run in this order: no NFe gives 225, a synchronous batch with more than one NFe
    // gives 764, then a forced batch code; indSinc 1 with two NFe gives 764 even when the script
    // forced 100.
    if (nfes.isEmpty())
        return lote(225, {});
    if (sincrono && nfes.size() > 1)
        return lote(764, {});
    if (codigoDeLote(forcado))
        return lote(forcado, {});
    // The receipt has an empty protNFe, which retAutorizacao reports as 105; the note is neither
    // checked nor stored.
    if (forcado == 105) {
        // Taken, and never processed: the receipt stays "in processing".
        const QString nRec = novoProtocolo(cUF);
        m_recibos.insert(nRec, Recibo{cUF, {}});
        grava();
        return lote(103, "<infRec>" + tag("nRec", nRec) + tag("tMed", QStringLiteral("1")) + "</infRec>");
    }

    const QString id = c.value(QStringLiteral("infNFe@Id"));
    // The key is the Id attribute without its "NFe" prefix.
    const QString chave = id.startsWith(u"NFe") ? id.mid(3) : id;
    const QString cnpj = c.value(QStringLiteral("CNPJ"));
    const QString modelo = c.value(QStringLiteral("mod"));
    const QString serie = semZeros(c.value(QStringLiteral("serie")));
    const qint64 numero = c.value(QStringLiteral("nNF")).toLongLong();
    const QString digVal = c.value(QStringLiteral("DigestValue"));

    // A forced code other than 103 skips every check below; 103 only forces an asynchronous reply
    // and the checks still run. Example: a forced 110 stores a denied note without looking for
    // duplicates.
    int cStat = forcado && forcado != 103 ? forcado : 100;
    QString xMotivo;
    if (!forcado || forcado == 103) {
        // Same key gives 204, the same number under another key 539, a voided number 206, then
        // verificaDocumento; the first hit decides.
        const Nota *outra = notaDoNumero(cnpj, modelo, serie, numero);
        const bool inutilizado = std::any_of(m_inutilizacoes.cbegin(), m_inutilizacoes.cend(), [&](const auto &i) {
            return i.cnpj == cnpj && i.modelo == modelo && i.serie == serie && numero >= i.inicio && numero <= i.fim;
        });
        // When set, verificaDocumento is called on every unforced request, before the chain, even
        // if an earlier check decides; its 0 means accept.
        const int verificacao = m_config.verificaDocumento ? m_config.verificaDocumento(dados) : 0;
        if (m_notas.contains(chave)) {
            const Nota &n = m_notas[chave];
            cStat = 204;
            xMotivo = motivo(204) + QStringLiteral(" [nProt:%1][dhAut:%2]").arg(n.nProt, n.dhRecbto);
        } else if (outra) {
            cStat = 539;
            xMotivo = motivo(539) + QStringLiteral(" [chNFe:%1][nProt:%2][dhAut:%3]").arg(outra->chave, outra->nProt,
                                                                                          outra->dhRecbto);
        } else if (inutilizado) {
            cStat = 206;
        } else if (verificacao) {
            // A batch-level code from the check refuses the whole batch with no protNFe.
            if (codigoDeLote(verificacao))
                return lote(verificacao, {});
            cStat = verificacao;
        }
    }
    if (xMotivo.isEmpty())
        xMotivo = motivo(cStat);

    // Only authorised (100, 150) or denied (110, 301, 302) outcomes get a protocol and a stored
    // note; a rejection gets a protNFe without nProt and leaves no note.
    const bool registra = autorizado(cStat) || denegado(cStat);
    const QString nProt = registra ? novoProtocolo(cUF) : QString();
    QByteArray infProt = tag("tpAmb", tpAmb) + tag("verAplic", m_config.verAplic) + tag("chNFe", chave) +
                         tag("dhRecbto", dh);
    if (registra)
        infProt += tag("nProt", nProt);
    // digVal echoes the request's first DigestValue and is left out when there is none.
    if (!digVal.isEmpty())
        infProt += tag("digVal", digVal);
    infProt += tag("cStat", QString::number(cStat)) + tag("xMotivo", xMotivo);
    const QByteArray protNFe = "<protNFe versao=\"4.00\"><infProt>" + infProt + "</infProt></protNFe>";
    if (registra) {
        Nota n;
        n.chave = chave;
        n.cnpj = cnpj;
        n.modelo = modelo;
        n.serie = serie;
        n.numero = numero;
        n.nProt = nProt;
        n.dhRecbto = dh;
        // 150 is stored as 100 and every denial as 110, so later queries report those codes.
        n.situacao = autorizado(cStat) ? 100 : 110;
        n.protNFe = protNFe;
        // A forced code skips the duplicate check, so forcing 100 on a known key replaces the
        // stored note.
        m_notas.insert(chave, n);
    }
    // Asynchronous batches, and any forced 103, get a receipt that holds the protNFe for
    // retAutorizacao; only a synchronous batch gets the protNFe at once with 104.
    if (!sincrono || forcado == 103) {
        const QString nRec = novoProtocolo(cUF);
        m_recibos.insert(nRec, Recibo{cUF, protNFe});
        grava();
        return lote(103, "<infRec>" + tag("nRec", nRec) + tag("tMed", QStringLiteral("1")) + "</infRec>");
    }
    // A synchronous rejection leaves the store as it was, so nothing is written.
    if (registra)
        grava();
    return lote(104, protNFe);
}

QByteArray Autorizador::retAutorizacao(const QByteArray &dados, int forcado)
{
    const auto c = campos(dados);
    const QString nRec = c.value(QStringLiteral("nRec"));
    const auto recibo = m_recibos.constFind(nRec);
    int cStat = forcado;
    if (!cStat)
        cStat = recibo == m_recibos.cend() ? 106 : recibo->protNFe.isEmpty() ? 105 : 104;
    // An unknown receipt still reports a cUF, taken from the characters after the first one of the
    // number, where novoProtocolo puts the state.
    QByteArray r = "<retConsReciNFe xmlns=\"" + nsNfe.toUtf8() + "\" versao=\"4.00\">" +
                   tag("tpAmb", c.value(QStringLiteral("tpAmb"), QStringLiteral("2"))) +
                   tag("verAplic", m_config.verAplic) + tag("nRec", nRec) + tag("cStat", QString::number(cStat)) +
                   tag("xMotivo", motivo(cStat)) +
                   tag("cUF", recibo == m_recibos.cend() ? nRec.mid(1, 2) : recibo->cUF) + tag("dhRecbto", dataHora());
    // The protNFe goes out only with 104 and a known receipt, so forcing 104 for an unknown
    // receipt gives a reply with no protocol.
    if (cStat == 104 && recibo != m_recibos.cend())
        r += recibo->protNFe;
    return r + "</retConsReciNFe>";
}

QByteArray Autorizador::consulta(const QByteArray &dados, int forcado)
{
    const auto c = campos(dados);
    const QString chave = c.value(QStringLiteral("chNFe"));
    const auto nota = m_notas.constFind(chave);
    const bool conhecida = nota != m_notas.cend();
    // The stored situacao answers: 100, 110, or 101 after a cancellation; an unknown key gives
    // 217.
    const int cStat = forcado ? forcado : conhecida ? nota->situacao : 217;
    // cUF is read from the first two characters of the key.
    QByteArray r = "<retConsSitNFe xmlns=\"" + nsNfe.toUtf8() + "\" versao=\"4.00\">" +
                   tag("tpAmb", c.value(QStringLiteral("tpAmb"), QStringLiteral("2"))) +
                   tag("verAplic", m_config.verAplic) + tag("cStat", QString::number(cStat)) +
                   tag("xMotivo", motivo(cStat)) + tag("cUF", chave.left(2)) + tag("dhRecbto", dataHora()) +
                   tag("chNFe", chave);
    // The protocol and every registered event go out only for a known note with a status meaning
    // authorised, denied or cancelled; a forced rejection on a known note sends none of them.
    if (conhecida && (autorizado(cStat) || denegado(cStat) || cStat == 101 || cStat == 155)) {
        r += nota->protNFe;
        for (const QByteArray &e : nota->eventos)
            r += e;
    }
    return r + "</retConsSitNFe>";
}

QByteArray Autorizador::status(const QByteArray &dados, int forcado)
{
    const auto c = campos(dados);
    // Without a script the service always answers 107.
    const int cStat = forcado ? forcado : 107;
    return "<retConsStatServ xmlns=\"" + nsNfe.toUtf8() + "\" versao=\"4.00\">" +
           tag("tpAmb", c.value(QStringLiteral("tpAmb"), QStringLiteral("2"))) + tag("verAplic", m_config.verAplic) +
           tag("cStat", QString::number(cStat)) + tag("xMotivo", motivo(cStat)) +
           tag("cUF", c.value(QStringLiteral("cUF"))) + tag("dhRecbto", dataHora()) + tag("tMed", QStringLiteral("1")) +
           "</retConsStatServ>";
}

// One contributor, with the CNPJ and CEP as bare digits; consultaCadastro compares the CNPJ
// exactly.
QList<Contribuinte> cadastro_padrao()
{
    Contribuinte c;
    c.cnpj = QStringLiteral("11222333000181");
    c.ie = QStringLiteral("111111111119");
    c.uf = QStringLiteral("SP");
    c.xNome = QStringLiteral("EMPRESA EXEMPLO LTDA");
    c.xFant = QStringLiteral("EXEMPLO");
    c.xLgr = QStringLiteral("RUA DAS FLORES");
    c.nro = QStringLiteral("100");
    c.xCpl = QStringLiteral("SALA 2");
    c.xBairro = QStringLiteral("CENTRO");
    c.cMun = QStringLiteral("3550308");
    c.xMun = QStringLiteral("SAO PAULO");
    c.cep = QStringLiteral("01001000");
    return {c};
}

std::optional<QList<Contribuinte>> le_cadastro(const QByteArray &json, QString *erro)
{
    QJsonParseError falha;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &falha);
    // A parse error reports the parser's message; valid JSON that isn't an array reports "esperava
    // uma lista".
    if (!doc.isArray()) {
        if (erro)
            *erro = falha.error != QJsonParseError::NoError ? falha.errorString() : QStringLiteral("esperava uma lista");
        return std::nullopt;
    }
    QList<Contribuinte> lista;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        // Missing or non-string members become empty strings, and cSit defaults to 1.
        auto t = [&o](const char *nome) { return o.value(QLatin1String(nome)).toString(); };
        // The initialiser follows Contribuinte's member order, with cSit last.
        Contribuinte c{t("cnpj"), t("ie"), t("uf"), t("xNome"), t("xFant"), t("xLgr"), t("nro"), t("xCpl"), t("xBairro"),
                       t("cMun"), t("xMun"), t("cep"), o.value(QStringLiteral("cSit")).toInt(1)};
        // Every non-digit is removed from the CNPJ, so dotted, slashed input matches the bare
        // digits of a request; the other fields, CEP included, stay as written.
        c.cnpj.remove(QRegularExpression(QStringLiteral("\\D")));
        lista << c;
    }
    return lista;
}

QByteArray Autorizador::consultaCadastro(const QByteArray &dados, int forcado)
{
    const auto c = campos(dados);
    const QString uf = c.value(QStringLiteral("UF"));
    const QString cnpj = c.value(QStringLiteral("CNPJ"));
    QByteArray cadastros;
    // CNPJ and UF must both match exactly; the request's CNPJ is not stripped, so it has to be
    // bare digits already.
    for (const Contribuinte &k : std::as_const(m_config.cadastro)) {
        if (k.cnpj != cnpj || k.uf != uf)
            continue;
        QByteArray ender = tag("xLgr", k.xLgr) + tag("nro", k.nro);
        if (!k.xCpl.isEmpty())
            ender += tag("xCpl", k.xCpl);
        ender += tag("xBairro", k.xBairro) + tag("cMun", k.cMun) + tag("xMun", k.xMun) + tag("CEP", k.cep);
        cadastros += "<infCad>" + tag("IE", k.ie) + tag("CNPJ", k.cnpj) + tag("UF", k.uf) +
                     tag("cSit", QString::number(k.cSit)) + tag("indCredNFe", QStringLiteral("1")) +
                     tag("indCredCTe", QStringLiteral("4")) + tag("xNome", k.xNome) +
                     (k.xFant.isEmpty() ? QByteArray() : tag("xFant", k.xFant)) + "<ender>" + ender + "</ender></infCad>";
    }
    // Matches are counted by their <infCad> openings: none gives 259, one 111, more than one 112.
    const int achados = int(cadastros.count("<infCad>"));
    const int cStat = forcado ? forcado : achados == 0 ? 259 : achados == 1 ? 111 : 112;
    // Any other status, a forced rejection included, sends no infCad; a forced 111 or 112 sends
    // whatever matched, even nothing.
    if (cStat != 111 && cStat != 112)
        cadastros.clear();
    // The reply's cUF is fixed at 35 whatever UF was asked for.
    return "<retConsCad xmlns=\"" + nsNfe.toUtf8() + "\" versao=\"2.00\"><infCons>" + tag("verAplic", m_config.verAplic) +
           tag("cStat", QString::number(cStat)) + tag("xMotivo", motivo(cStat)) + tag("UF", uf) + tag("CNPJ", cnpj) +
           tag("dhCons", dataHora()) + tag("cUF", QStringLiteral("35")) + cadastros + "</infCons></retConsCad>";
}

QByteArray Autorizador::evento(const QByteArray &dados, int forcado)
{
    const auto lote = campos(dados);
    const QString dh = dataHora();
    QByteArray retornos;
    QString tpAmb = lote.value(QStringLiteral("tpAmb"), QStringLiteral("2"));
    QString cOrgao = lote.value(QStringLiteral("cOrgao"));
    bool mudou = false;
    // Each event is judged on its own against the note it names; the batch status is 128 whatever
    // the events' results.
    for (const QByteArray &evento : trechos(dados, "evento")) {
        const auto c = campos(evento);
        const QString chave = c.value(QStringLiteral("chNFe"));
        const QString tpEvento = c.value(QStringLiteral("tpEvento"));
        // Only these two types cancel; any other type on a known note is registered with 135 and
        // leaves the note's status alone.
        const bool cancelamento = tpEvento == u"110111" || tpEvento == u"110112";
        auto nota = m_notas.find(chave);
        int cStat = forcado;
        // For a cancellation: unknown key 217, already cancelled 573, not authorised (a denied
        // note) 580, a protocol other than the note's 222, otherwise 135.
        if (!cStat) {
            if (nota == m_notas.end())
                cStat = 217;
            else if (!cancelamento)
                cStat = 135;
            else if (nota->situacao == 101)
                cStat = 573;
            else if (nota->situacao != 100)
                cStat = 580;
            else if (c.value(QStringLiteral("nProt")) != nota->nProt)
                cStat = 222;
            else
                cStat = 135;
        }
        // 135, 136 and 155 register the event: it gets a protocol and, when its note is known, is
        // added to the note.
        const bool registra = cStat == 135 || cStat == 136 || cStat == 155;
        QByteArray inf = tag("tpAmb", tpAmb) + tag("verAplic", m_config.verAplic) + tag("cOrgao", cOrgao) +
                         tag("cStat", QString::number(cStat)) + tag("xMotivo", motivo(cStat)) + tag("chNFe", chave) +
                         tag("tpEvento", tpEvento) +
                         tag("xEvento", cancelamento ? QStringLiteral("Cancelamento registrado")
                                                     : QStringLiteral("Evento registrado")) +
                         tag("nSeqEvento", c.value(QStringLiteral("nSeqEvento"))) + tag("dhRegEvento", dh);
        // The event's protocol puts cOrgao where the state goes.
        if (registra)
            inf += tag("nProt", novoProtocolo(cOrgao));
        const QByteArray retEvento = "<retEvento versao=\"1.00\"><infEvento>" + inf + "</infEvento></retEvento>";
        retornos += retEvento;
        if (registra && nota != m_notas.end()) {
            // The event's original bytes are kept inside procEventoNFe, and consulta returns them
            // as stored.
            nota->eventos << "<procEventoNFe xmlns=\"" + nsNfe.toUtf8() + "\" versao=\"1.00\">" + evento + retEvento +
                                 "</procEventoNFe>";
            // A registered cancellation marks the note 101 unless the code is 136, so a second
            // cancellation gets 573; a forced 155 cancels too.
            if (cancelamento && cStat != 136)
                nota->situacao = 101;
            mudou = true;
        }
    }
    // The store is written once per batch, and only when a note changed.
    if (mudou)
        grava();
    return "<retEnvEvento xmlns=\"" + nsNfe.toUtf8() + "\" versao=\"1.00\">" +
           tag("idLote", lote.value(QStringLiteral("idLote"))) + tag("tpAmb", tpAmb) +
           tag("verAplic", m_config.verAplic) + tag("cOrgao", cOrgao) + tag("cStat", QStringLiteral("128")) +
           tag("xMotivo", motivo(128)) + retornos + "</retEnvEvento>";
}

QByteArray Autorizador::inutiliza(const QByteArray &dados, int forcado)
{
    const auto c = campos(dados);
    Inutilizacao pedido;
    pedido.cnpj = c.value(QStringLiteral("CNPJ"));
    pedido.modelo = c.value(QStringLiteral("mod"));
    // The series is normalised as in autoriza, so "001" and "1" compare equal.
    pedido.serie = semZeros(c.value(QStringLiteral("serie")));
    pedido.inicio = c.value(QStringLiteral("nNFIni")).toLongLong();
    pedido.fim = c.value(QStringLiteral("nNFFin")).toLongLong();
    int cStat = forcado;
    if (!cStat) {
        cStat = 102;
        // Against earlier voids of the same issuer, model and series, the same range gives 563 and
        // beats any overlap, which gives 256. Example: with 10–20 voided, 15–25 gives 256 and
        // 10–20 gives 563.
        for (const Inutilizacao &i : std::as_const(m_inutilizacoes)) {
            if (i.cnpj != pedido.cnpj || i.modelo != pedido.modelo || i.serie != pedido.serie)
                continue;
            if (i.inicio == pedido.inicio && i.fim == pedido.fim)
                cStat = 563;
            else if (i.inicio <= pedido.fim && pedido.inicio <= i.fim && cStat != 563)
                cStat = 256;
        }
        // A stored note inside the range, whether authorised, denied or cancelled, gives 241 and
        // takes precedence over both void codes.
        for (const Nota &n : std::as_const(m_notas))
            if (n.cnpj == pedido.cnpj && n.modelo == pedido.modelo && n.serie == pedido.serie &&
                n.numero >= pedido.inicio && n.numero <= pedido.fim)
                cStat = 241;
    }
    const QString cUF = c.value(QStringLiteral("cUF"));
    QByteArray inf = tag("tpAmb", c.value(QStringLiteral("tpAmb"), QStringLiteral("2"))) +
                     tag("verAplic", m_config.verAplic) + tag("cStat", QString::number(cStat)) +
                     tag("xMotivo", motivo(cStat)) + tag("cUF", cUF) + tag("ano", c.value(QStringLiteral("ano"))) +
                     tag("CNPJ", pedido.cnpj) + tag("mod", pedido.modelo) + tag("serie", pedido.serie) +
                     tag("nNFIni", QString::number(pedido.inicio)) + tag("nNFFin", QString::number(pedido.fim)) +
                     tag("dhRecbto", dataHora());
    // Only 102 records the range and issues a protocol; a forced 102 records it with no checks.
    if (cStat == 102) {
        inf += tag("nProt", novoProtocolo(cUF));
        m_inutilizacoes << pedido;
        grava();
    }
    return "<retInutNFe xmlns=\"" + nsNfe.toUtf8() + "\" versao=\"4.00\"><infInut>" + inf + "</infInut></retInutNFe>";
}

// Writes the store in the shape carrega reads: the counter, the notes, the voids, and the receipts
// keyed by their number; stored XML goes in as UTF-8 text.
QByteArray Autorizador::estadoJson() const
{
    QJsonArray notas;
    for (const Nota &n : m_notas) {
        QJsonArray eventos;
        for (const QByteArray &e : n.eventos)
            eventos << QString::fromUtf8(e);
        notas << QJsonObject{{QStringLiteral("chave"), n.chave},
                             {QStringLiteral("cnpj"), n.cnpj},
                             {QStringLiteral("modelo"), n.modelo},
                             {QStringLiteral("serie"), n.serie},
                             {QStringLiteral("numero"), n.numero},
                             {QStringLiteral("nProt"), n.nProt},
                             {QStringLiteral("dhRecbto"), n.dhRecbto},
                             {QStringLiteral("situacao"), n.situacao},
                             {QStringLiteral("protNFe"), QString::fromUtf8(n.protNFe)},
                             {QStringLiteral("eventos"), eventos}};
    }
    QJsonArray inutilizacoes;
    for (const Inutilizacao &i : m_inutilizacoes)
        inutilizacoes << QJsonObject{{QStringLiteral("cnpj"), i.cnpj},
                                     {QStringLiteral("modelo"), i.modelo},
                                     {QStringLiteral("serie"), i.serie},
                                     {QStringLiteral("inicio"), i.inicio},
                                     {QStringLiteral("fim"), i.fim}};
    QJsonObject recibos;
    for (auto it = m_recibos.cbegin(); it != m_recibos.cend(); ++it)
        recibos.insert(it.key(), QJsonObject{{QStringLiteral("cUF"), it->cUF},
                                             {QStringLiteral("protNFe"), QString::fromUtf8(it->protNFe)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("sequencia"), m_sequencia},
                                     {QStringLiteral("notas"), notas},
                                     {QStringLiteral("inutilizacoes"), inutilizacoes},
                                     {QStringLiteral("recibos"), recibos}})
        .toJson();
}

bool Autorizador::carrega(QString *erro)
{
    // No file name, or no file yet, is not an error, and the run keeps what is in memory.
    if (m_config.arquivoEstado.isEmpty() || !QFile::exists(m_config.arquivoEstado))
        return true;
    QFile arquivo(m_config.arquivoEstado);
    QJsonParseError falha;
    const QJsonDocument doc =
        arquivo.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(arquivo.readAll(), &falha) : QJsonDocument();
    // An unreadable file, bad JSON or a root that isn't an object fails before the store is
    // touched.
    if (!doc.isObject()) {
        if (erro)
            *erro = QStringLiteral("estado ilegível em %1").arg(m_config.arquivoEstado);
        return false;
    }
    const QJsonObject raiz = doc.object();
    // The counter is replaced, so numbering resumes from the saved value; notes and receipts are
    // inserted over any with the same key, and voids are appended to the list.
    m_sequencia = raiz.value(QStringLiteral("sequencia")).toInteger();
    for (const QJsonValue &v : raiz.value(QStringLiteral("notas")).toArray()) {
        const QJsonObject o = v.toObject();
        Nota n;
        n.chave = o.value(QStringLiteral("chave")).toString();
        n.cnpj = o.value(QStringLiteral("cnpj")).toString();
        n.modelo = o.value(QStringLiteral("modelo")).toString();
        n.serie = o.value(QStringLiteral("serie")).toString();
        n.numero = o.value(QStringLiteral("numero")).toInteger();
        n.nProt = o.value(QStringLiteral("nProt")).toString();
        n.dhRecbto = o.value(QStringLiteral("dhRecbto")).toString();
        n.situacao = o.value(QStringLiteral("situacao")).toInt();
        n.protNFe = o.value(QStringLiteral("protNFe")).toString().toUtf8();
        for (const QJsonValue &e : o.value(QStringLiteral("eventos")).toArray())
            n.eventos << e.toString().toUtf8();
        m_notas.insert(n.chave, n);
    }
    for (const QJsonValue &v : raiz.value(QStringLiteral("inutilizacoes")).toArray()) {
        const QJsonObject o = v.toObject();
        m_inutilizacoes << Inutilizacao{o.value(QStringLiteral("cnpj")).toString(),
                                        o.value(QStringLiteral("modelo")).toString(),
                                        o.value(QStringLiteral("serie")).toString(),
                                        o.value(QStringLiteral("inicio")).toInteger(),
                                        o.value(QStringLiteral("fim")).toInteger()};
    }
    const QJsonObject recibos = raiz.value(QStringLiteral("recibos")).toObject();
    for (auto it = recibos.begin(); it != recibos.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        m_recibos.insert(it.key(), Recibo{o.value(QStringLiteral("cUF")).toString(),
                                          o.value(QStringLiteral("protNFe")).toString().toUtf8()});
    }
    return true;
}

void Autorizador::grava()
{
    // Without a state file the store lives only in memory.
    if (m_config.arquivoEstado.isEmpty())
        return;
    // Written whole and renamed, so a stand-in killed mid-write leaves the last good state.
    QSaveFile arquivo(m_config.arquivoEstado);
    if (arquivo.open(QIODevice::WriteOnly)) {
        // The whole store is written each time, not just the change.
        arquivo.write(estadoJson());
        arquivo.commit();
    }
}

} // namespace orvex::sim
