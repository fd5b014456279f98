/*
 * Looks up a taxpayer and checks documents. cons_cad builds the registry request,
 * consulta_cadastro_sefaz sends it through AutorizadorNfce, and le_ret_cons_cad parses the answer.
 * The cadastro_da_ functions turn either source into a TCadastro_cliente. ConsultaReceitaHttp
 * speaks the adapter's JSON protocol, where desafio comes first so its id and the operator's
 * answer can go to consulta with the CNPJ.
 */
#include "consulta_cadastro.h"

#include "autorizador_nfce.h"

#include "data/funcoes.h"
#include "net/cliente_http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

namespace orvex {

bool documento_valido(const QString &texto)
{
    const QString d = so_digitos(texto);
    // A text with no digits at all counts as valid.
    if (d.isEmpty())
        return true;
    if (d.size() == 11)
        return d.count(d.at(0)) != 11 && digitos_cpf(d.left(9)) == d.right(2);
    if (d.size() == 14)
        return d.count(d.at(0)) != 14 && digitos_cnpj(d.left(12)) == d.right(2);
    return false;
}

QByteArray cons_cad(const QString &uf, const QString &cnpj)
{
    // No XML declaration goes in; the UF is trimmed, upper-cased and escaped, and the CNPJ keeps
    // only its digits.
    return "<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ><UF>" +
           uf.trimmed().toUpper().toHtmlEscaped().toUtf8() + "</UF><CNPJ>" + so_digitos(cnpj).toUtf8() +
           "</CNPJ></infCons></ConsCad>";
}

std::optional<RetornoCadastro> le_ret_cons_cad(const QByteArray &retorno, QString *erro)
{
    RetornoCadastro r;
    QXmlStreamReader x(retorno);
    // Stays on the last infCad's record until the next infCad starts; nothing else resets it.
    TCadastro_cliente *atual = nullptr;
    bool visto = false;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto nome = x.name();
        if (nome == u"retConsCad") {
            visto = true;
        } else if (nome == u"infCad") {
            r.cadastros << TCadastro_cliente{};
            atual = &r.cadastros.last();
        } else if (!atual) {
            if (nome == u"cStat")
                r.cStat = x.readElementText().toInt();
            else if (nome == u"xMotivo")
                r.xMotivo = x.readElementText();
        } else {
            QString *campo = nome == u"IE"        ? &atual->ie
                             : nome == u"CNPJ"    ? &atual->cnpj
                             : nome == u"UF"      ? &atual->uf
                             : nome == u"xNome"   ? &atual->nome
                             : nome == u"xFant"   ? &atual->fantasia
                             : nome == u"xLgr"    ? &atual->endereco
                             : nome == u"nro"     ? &atual->numero
                             : nome == u"xCpl"    ? &atual->complemento
                             : nome == u"xBairro" ? &atual->bairro
                             : nome == u"xMun"    ? &atual->cidade
                             : nome == u"CEP"     ? &atual->cep
                                                  : nullptr;
            // Unlisted names, such as containers, are skipped without reading their text, so their
            // children are still visited at any depth.
            if (campo)
                *campo = x.readElementText().trimmed();
        }
    }
    // A well-formed answer without retConsCad fails too; one with no infCad is a valid result with
    // an empty list.
    if (x.hasError() || !visto) {
        if (erro)
            *erro = x.hasError() ? x.errorString() : QStringLiteral("A resposta não é uma consulta de cadastro.");
        return std::nullopt;
    }
    return r;
}

std::optional<RetornoCadastro> consulta_cadastro_sefaz(const AutorizadorNfce &autorizador, const QString &uf,
                                                       const QString &cnpj, QString *erro)
{
    const RespostaSefaz resposta = autorizador.consultaCadastro(uf, cons_cad(uf, cnpj));
    // An answer that came without a ret… element also fails, with chama's message when it gave
    // one.
    if (!resposta.chegou || resposta.retorno.isEmpty()) {
        if (erro)
            *erro = resposta.erro.isEmpty() ? QStringLiteral("Sem resposta da SEFAZ.") : resposta.erro;
        return std::nullopt;
    }
    return le_ret_cons_cad(resposta.retorno, erro);
}

TCadastro_cliente cadastro_da_sefaz(const RetornoCadastro &retorno)
{
    // value(0) yields an empty record for an empty list, so consultou comes out false.
    TCadastro_cliente c = retorno.cadastros.value(0);
    c.consultou = !c.nome.isEmpty();
    return c;
}

TCadastro_cliente cadastro_da_receita(const QString &cnpj, const DadosReceita &d)
{
    TCadastro_cliente c;
    c.cnpj = so_digitos(cnpj);
    c.nome = d.razao;
    c.fantasia = d.fantasia;
    c.endereco = d.endereco;
    c.numero = d.numero;
    c.complemento = d.complemento;
    c.bairro = d.bairro;
    c.cep = d.cep;
    c.cidade = d.cidade;
    c.uf = d.uf;
    c.fone = d.telefone;
    c.email = d.email;
    c.consultou = !d.razao.isEmpty();
    return c;
}

namespace {

class ConsultaReceitaHttp final : public ConsultaCnpjReceita
{
public:
    ConsultaReceitaHttp(QUrl base, int esperaMs) : m_base(std::move(base)), m_http(esperaMs) {}

    std::optional<Desafio> desafio(QString *erro) override
    {
        const RespostaHttp r = m_http.get(endereco(QStringLiteral("desafio")));
        const auto o = objeto(r, erro);
        if (!o)
            return std::nullopt;
        Desafio d{o->value(QStringLiteral("id")).toString(),
                  QByteArray::fromBase64(o->value(QStringLiteral("imagem")).toString().toLatin1())};
        if (d.id.isEmpty() || d.png.isEmpty())
            return falha(erro, QStringLiteral("O serviço não enviou o desafio."));
        return d;
    }

    std::optional<DadosReceita> consulta(const QString &id, const QString &cnpj, const QString &resposta, QString *erro) override
    {
        const QJsonObject pedido{{QStringLiteral("id"), id},
                                 {QStringLiteral("cnpj"), so_digitos(cnpj)},
                                 {QStringLiteral("resposta"), resposta}};
        const RespostaHttp r = m_http.post(endereco(QStringLiteral("consulta")), QJsonDocument(pedido).toJson(QJsonDocument::Compact),
                                           "application/json");
        const auto o = objeto(r, erro);
        if (!o)
            return std::nullopt;
        auto t = [&o](const char *nome) { return o->value(QLatin1String(nome)).toString(); };
        // These values follow DadosReceita's member order; missing keys give empty strings and a
        // bad date gives a null QDate.
        DadosReceita d{t("tipo"),   t("razao"), t("porte"),  t("fantasia"), t("endereco"),      t("numero"), t("complemento"),
                       t("bairro"), t("cidade"), t("uf"),    t("cep"),      t("situacao"),      t("cnae_principal"),
                       t("email"),  t("telefone"), QDate::fromString(t("abertura"), Qt::ISODate), {}};
        for (const QJsonValue &v : o->value(QStringLiteral("cnaes_secundarios")).toArray())
            d.cnaesSecundarios << v.toString();
        return d;
    }

private:
    static std::nullopt_t falha(QString *erro, const QString &mensagem)
    {
        if (erro)
            *erro = mensagem;
        return std::nullopt;
    }
    QUrl endereco(const QString &caminho) const
    {
        // Exactly one slash joins base path and segment: both "/api" and "/api/" give
        // "/api/desafio".
        QUrl u = m_base;
        QString p = u.path();
        if (!p.endsWith(u'/'))
            p += u'/';
        u.setPath(p + caminho);
        return u;
    }
    static std::optional<QJsonObject> objeto(const RespostaHttp &r, QString *erro)
    {
        // A 200 whose body is no JSON object gives an empty object, which desafio rejects and
        // consulta turns into empty data; other statuses show the body's "erro" or "Falha N na
        // consulta.".
        if (!r.chegou())
            return falha(erro, QStringLiteral("O serviço de consulta de CNPJ não respondeu."));
        const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
        if (r.codigo != 200)
            return falha(erro, o.value(QStringLiteral("erro")).toString(QStringLiteral("Falha %1 na consulta.").arg(r.codigo)));
        return o;
    }

    QUrl m_base;
    ClienteHttp m_http;
};

} // namespace

std::unique_ptr<ConsultaCnpjReceita> consulta_receita_http(const QUrl &base, int esperaMs)
{
    return std::make_unique<ConsultaReceitaHttp>(base, esperaMs);
}

} // namespace orvex
