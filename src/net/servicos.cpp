/*
 * Talks to the maker's services on host_qesto_ws in three ways: a partner lookup by CNPJ posted as
 * a qesto form, a postal code lookup sent as JSON in a GET query, and file uploads posted as JSON.
 * configServicos reads ports and keys from the terminal configuration, and busca_host_qesto_ws
 * finds the host from a list address. ServicosFabricante keeps two ClienteHttp with separate
 * silence limits, one used only for postal codes. A request with no answer is read as a FALHA
 * response, so the partner lookup leaves cadastro untouched and the postal code lookup marks the
 * address undefined.
 */
#include "servicos.h"

#include "cliente_http.h"
#include "qesto.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/relogio.h"

#include <QFile>

namespace orvex {

namespace {

quint16 portaOu(const ConfigTerminal &path, const QString &coluna, quint16 padrao)
{
    const int p = path.inteiro(coluna);
    // Values outside 1..65535, such as 70000 or -1, fall back to padrao.
    return p > 0 && p < 65536 ? quint16(p) : padrao;
}

} // namespace

ConfigServicos configServicos(const ConfigTerminal &path, const QString &host_qesto_ws)
{
    ConfigServicos c;
    c.host_qesto_ws = host_qesto_ws;
    c.portaParceiro = portaOu(path, QStringLiteral("WS_Porta_Parceiro"), c.portaParceiro);
    c.portaServicos = portaOu(path, QStringLiteral("WS_Porta_Servicos"), c.portaServicos);
    c.chaveParceiro = path.texto(QStringLiteral("WS_Chave_Parceiro"));
    c.chaveServicos = path.texto(QStringLiteral("WS_Chave_Servicos"));
    return c;
}

bool uf_valida(const QString &uf)
{
    // All 27 abbreviations; the match is case-sensitive, so "sp" is rejected.
    static const QStringList ufs = QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO")
                                       .split(u' ');
    return ufs.contains(uf);
}

ServicosFabricante::ServicosFabricante(ConfigServicos config, const Relogio &relogio)
    : m_config(std::move(config))
    , m_relogio(relogio)
    , m_cliente(std::make_unique<ClienteHttp>(m_config.esperaMs))
    , m_clienteCep(std::make_unique<ClienteHttp>(m_config.esperaCepMs))
{
}

ServicosFabricante::~ServicosFabricante() = default;

QString ServicosFabricante::chave_tempo() const
{
    const QDateTime agora = m_relogio.agora();
    // The key is milliseconds and HHmmss, then the partner key, then year, day and month, all
    // Base64 encoded, so it changes every millisecond.
    const QString chave = agora.toString(QStringLiteral("zzzHHmmss")) + m_config.chaveParceiro +
                          agora.toString(QStringLiteral("yyyyddMM"));
    return QString::fromLatin1(chave.toUtf8().toBase64());
}

QString ServicosFabricante::chave_servico() const
{
    return QString::fromLatin1(m_config.chaveServicos.toUtf8().toBase64());
}

QString ServicosFabricante::endereco_servicos() const
{
    return QStringLiteral("http://%1:%2").arg(m_config.host_qesto_ws).arg(m_config.portaServicos);
}

void ServicosFabricante::consulta_parceiro(const QString &cnpj, TCadastro_cliente &cadastro)
{
    // The key comes first, before the kind of request, as the service reads it.
    const QString doc = QStringLiteral("<qesto><req><chave>") + chave_tempo() +
                        QStringLiteral("</chave><tpreq>PART</tpreq><cnpj>") + cnpj + QStringLiteral("</cnpj></req></qesto>");
    // The document goes to portaParceiro as the form's only entry.
    const RespostaHttp r = m_cliente->post(QUrl(QStringLiteral("http://%1:%2/").arg(m_config.host_qesto_ws).arg(m_config.portaParceiro)),
                                           qesto::corpoFormulario(doc), QByteArrayLiteral("application/x-www-form-urlencoded"));
    // With no answer, the synthetic FALHA fails the status check and cadastro is left as it was.
    const qesto::Documento d(r.chegou() ? QString::fromUtf8(r.corpo) : qesto::respostaFalha());
    if (d.valor(QStringLiteral("status")) != u"OK")
        return;
    auto v = [&](const char *nome) { return d.valor(QString::fromLatin1(nome)); };
    // A non-numeric codigo becomes 0.
    cadastro.codigo = v("codigo").trimmed().toInt();
    cadastro.cnpj = v("cnpj");
    cadastro.nome = v("xNome");
    cadastro.fantasia = v("xFant");
    cadastro.endereco = v("xLgr");
    cadastro.numero = v("nro");
    cadastro.complemento = v("xCpl");
    cadastro.bairro = v("xBairro");
    cadastro.cidade = v("xMun");
    cadastro.uf = v("UF");
    cadastro.cep = v("CEP");
    cadastro.fone = v("fone");
    // The registration is kept as digits; one without any ("ISENTO") stays as it came.
    const QString ie = v("IE");
    cadastro.ie = so_digitos(ie).isEmpty() ? ie : so_digitos(ie);
}

void ServicosFabricante::consulta_cep(const QString &cep, const QString &uf, TEndereco &endereco)
{
    if (cep.isEmpty()) {
        endereco.definido = false;
        return;
    }
    // An unknown uf sends an empty string; a valid one is sent as the text "<uf>SP</uf>" inside
    // the JSON string.
    const QString parametroUf = uf_valida(uf) ? QStringLiteral("<uf>") + uf + QStringLiteral("</uf>") : QString();
    const QString json = QStringLiteral("{\"cep\":") + texto_json(cep) + QStringLiteral(",\"uf\":") + texto_json(parametroUf) +
                         QStringLiteral(",\"chave\":") + texto_json(chave_servico()) + u'}';
    // The JSON is percent-encoded after "cep?", so fromEncoded keeps it as the query unchanged.
    const QUrl url = QUrl::fromEncoded(QStringLiteral("http://%1:%2/cep?").arg(m_config.host_qesto_ws).arg(m_config.portaServicos).toUtf8() +
                                       QUrl::toPercentEncoding(json));
    const RespostaHttp r = m_clienteCep->get(url);
    const QString corpo = r.chegou() ? QString::fromUtf8(r.corpo)
                                     : QStringLiteral("{\"status\":\"FALHA\",\"motivo\":\"Servidor inativo !\"}");
    // The first "status" member anywhere in the body decides the result.
    if (valor_json(QStringLiteral("status"), corpo) != u"OK") {
        endereco.definido = false;
        return;
    }
    endereco.logradouro = valor_json(QStringLiteral("xLgr"), corpo);
    endereco.complemento = valor_json(QStringLiteral("xCpl"), corpo);
    endereco.bairro = valor_json(QStringLiteral("xBairro"), corpo);
    endereco.cidade = valor_json(QStringLiteral("xMun"), corpo);
    endereco.uf = valor_json(QStringLiteral("UF"), corpo);
    endereco.cep = valor_json(QStringLiteral("CEP"), corpo);
    endereco.longitude = valor_json(QStringLiteral("longitude"), corpo);
    endereco.latitude = valor_json(QStringLiteral("latitude"), corpo);
    // definido turns true only after every field is read; on failure the fields keep their old
    // values and only definido changes.
    endereco.definido = true;
}

bool ServicosFabricante::envia_servico(const QString &endereco, const QString &chave, const QString &arquivo)
{
    if (endereco.isEmpty() || chave.isEmpty() || arquivo.isEmpty())
        return false;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The file travels Base64 encoded inside a JSON string, which makes it about a third larger
    // than on disk.
    const QByteArray corpo = "{\"chave\":" + texto_json(chave).toUtf8() + ",\"dados\":\"" + f.readAll().toBase64() + "\"}";
    // Only status 200 counts as success; no answer (codigo 0) and any other status give false.
    return m_cliente->post(QUrl(endereco + QStringLiteral("/upload")), corpo, QByteArrayLiteral("application/octet-stream")).codigo == 200;
}

QString busca_host_qesto_ws(const QString &lista, const QString &reserva, int esperaMs)
{
    // A blank list address returns reserva without any request.
    if (lista.trimmed().isEmpty())
        return reserva;
    ClienteHttp cliente(esperaMs);
    const RespostaHttp r = cliente.get(QUrl(lista.trimmed()));
    // The host is read from the first <host> up to the last </host> and trimmed; a status other
    // than 200, or an empty value, falls back to reserva.
    const QString host = r.codigo == 200 ? qesto::valor_tag(QStringLiteral("host"), QString::fromUtf8(r.corpo)).trimmed() : QString();
    return host.isEmpty() ? reserva : host;
}

} // namespace orvex
