/*
 * Converts TEF responses and input fields to and from the JSON objects sent between the simulator
 * and its client plug-in, and frames them as one compact object per newline-ended line. Each
 * writer has a reader that uses the same keys, so both sides must change together. The readers are
 * lenient: a missing or wrongly typed key gives a default value, never an error.
 */
#include "protocolo_tef.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvex::sim {

namespace {

const char *nomeOperacao(OperacaoTef op)
{
    // Each operation travels as a three-letter code; a value outside the switch is sent as "CRT".
    switch (op) {
    case OperacaoTef::Pagamento:
        return "CRT";
    case OperacaoTef::Cancelamento:
        return "CNC";
    case OperacaoTef::Administrativa:
        return "ADM";
    case OperacaoTef::Pendencia:
        return "PND";
    }
    return "CRT";
}

OperacaoTef operacaoDe(const QString &nome)
{
    // Unknown or missing codes read as Pagamento.
    if (nome == u"CNC")
        return OperacaoTef::Cancelamento;
    if (nome == u"ADM")
        return OperacaoTef::Administrativa;
    if (nome == u"PND")
        return OperacaoTef::Pendencia;
    return OperacaoTef::Pagamento;
}

} // namespace

QJsonObject json_resposta(const RespostaTef &r)
{
    // Dates travel as ISO 8601 text and amounts as whole cents.
    return {{QStringLiteral("operacao"), QString::fromLatin1(nomeOperacao(r.operacao))},
            {QStringLiteral("sucesso"), r.sucesso},
            {QStringLiteral("texto"), r.textoOperador},
            {QStringLiteral("nsu"), r.nsu},
            {QStringLiteral("rede"), r.rede},
            {QStringLiteral("autorizacao"), r.autorizacao},
            {QStringLiteral("bandeira"), r.bandeira},
            {QStringLiteral("finalizacao"), r.finalizacao},
            {QStringLiteral("documento"), r.documento},
            {QStringLiteral("tipoPagamento"), r.tipoPagamento},
            {QStringLiteral("reqnum"), r.reqnum},
            {QStringLiteral("centavos"), r.centavos},
            {QStringLiteral("quando"), r.quando.toString(Qt::ISODate)},
            {QStringLiteral("parcelas"), r.parcelas},
            {QStringLiteral("financiamento"), r.financiamento},
            {QStringLiteral("credito"), r.credito},
            {QStringLiteral("precisaConfirmacao"), r.precisaConfirmacao},
            {QStringLiteral("viaCliente"), r.viaCliente},
            {QStringLiteral("viaEstabelecimento"), r.viaEstabelecimento}};
}

RespostaTef resposta_json(const QJsonObject &o)
{
    RespostaTef r;
    r.operacao = operacaoDe(o.value(QStringLiteral("operacao")).toString());
    r.sucesso = o.value(QStringLiteral("sucesso")).toBool();
    r.textoOperador = o.value(QStringLiteral("texto")).toString();
    r.nsu = o.value(QStringLiteral("nsu")).toString();
    r.rede = o.value(QStringLiteral("rede")).toString();
    r.autorizacao = o.value(QStringLiteral("autorizacao")).toString();
    r.bandeira = o.value(QStringLiteral("bandeira")).toString();
    r.finalizacao = o.value(QStringLiteral("finalizacao")).toString();
    r.documento = o.value(QStringLiteral("documento")).toString();
    r.tipoPagamento = o.value(QStringLiteral("tipoPagamento")).toString();
    r.reqnum = o.value(QStringLiteral("reqnum")).toString();
    // Cents are read as a 64-bit integer. An absent or unparsable "quando" leaves an invalid
    // QDateTime.
    r.centavos = o.value(QStringLiteral("centavos")).toInteger();
    r.quando = QDateTime::fromString(o.value(QStringLiteral("quando")).toString(), Qt::ISODate);
    r.parcelas = o.value(QStringLiteral("parcelas")).toInt();
    r.financiamento = o.value(QStringLiteral("financiamento")).toString();
    r.credito = o.value(QStringLiteral("credito")).toBool();
    r.precisaConfirmacao = o.value(QStringLiteral("precisaConfirmacao")).toBool();
    r.viaCliente = o.value(QStringLiteral("viaCliente")).toString();
    r.viaEstabelecimento = o.value(QStringLiteral("viaEstabelecimento")).toString();
    return r;
}

QJsonObject json_campo(const CampoTef &c)
{
    return {{QStringLiteral("titulo"), c.titulo},
            {QStringLiteral("minimo"), c.tamanhoMinimo},
            {QStringLiteral("maximo"), c.tamanhoMaximo},
            {QStringLiteral("inicial"), c.valorInicial},
            {QStringLiteral("oculto"), c.oculto},
            {QStringLiteral("mascara"), c.mascara},
            {QStringLiteral("tipo"), c.tipoEntrada},
            {QStringLiteral("validacao"), c.tipoValidacao}};
}

CampoTef campo_json(const QJsonObject &o)
{
    CampoTef c;
    c.titulo = o.value(QStringLiteral("titulo")).toString();
    c.tamanhoMinimo = o.value(QStringLiteral("minimo")).toInt();
    c.tamanhoMaximo = o.value(QStringLiteral("maximo")).toInt();
    c.valorInicial = o.value(QStringLiteral("inicial")).toString();
    c.oculto = o.value(QStringLiteral("oculto")).toBool();
    c.mascara = o.value(QStringLiteral("mascara")).toString();
    // A missing "tipo" reads as 4, not 0, unlike the other integer fields.
    c.tipoEntrada = o.value(QStringLiteral("tipo")).toInt(4);
    c.tipoValidacao = o.value(QStringLiteral("validacao")).toInt();
    return c;
}

QByteArray linha_json(const QJsonObject &objeto)
{
    // A compact document contains no newline, since newlines inside strings are escaped, so the
    // added '\n' always ends the object.
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact) + '\n';
}

// Consumes only complete lines and leaves the tail in the caller's buffer. With
// `{"ev":"ok"}\n{"ev"`, one object is returned and `{"ev"` stays. Blank, malformed or non-object
// lines are dropped without notice.
QList<QJsonObject> le_linhas(QByteArray &buffer)
{
    QList<QJsonObject> lidas;
    qsizetype fim;
    while ((fim = buffer.indexOf('\n')) >= 0) {
        const QByteArray linha = buffer.left(fim);
        buffer.remove(0, fim + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(linha);
        if (doc.isObject())
            lidas << doc.object();
    }
    return lidas;
}

} // namespace orvex::sim
