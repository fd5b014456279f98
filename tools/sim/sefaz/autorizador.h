#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace orvex::sim {

// The six NFC-e web services of layout 4.00, and the taxpayer registry query.
enum class ServicoSefaz {
    Autorizacao,
    RetAutorizacao,
    ConsultaProtocolo,
    StatusServico,
    RecepcaoEvento,
    Inutilizacao,
    ConsultaCadastro,
};

// A taxpayer of the registry (infCad of retConsCad).
struct Contribuinte {
    QString cnpj, ie, uf, xNome, xFant, xLgr, nro, xCpl, xBairro, cMun, xMun, cep;
    int cSit = 1; // 1 enabled
};

// The registry the stand-in answers from: one shop of its own (CNPJ
// 11.222.333/0001-81, SP) unless a JSON file gives others (an array of
// objects with the members of Contribuinte).
QList<Contribuinte> cadastro_padrao();
std::optional<QList<Contribuinte>> le_cadastro(const QByteArray &json, QString *erro);

// The nfeDadosMsg namespace of a service ("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4")
// and the short name scripts use for it ("autorizacao").
QString namespaceServico(ServicoSefaz s);
QString nomeServico(ServicoSefaz s);
std::optional<ServicoSefaz> servicoDoNamespace(const QString &ns);
std::optional<ServicoSefaz> servicoDoNome(const QString &nome);

// The authoriser's text for a cStat, as its answers carry it.
QString motivo(int cStat);

// What the stand-in does with one request: answer it, keep silent (the client
// times out; nothing is processed), or process it and drop the connection
// before the answer goes out.
enum class Conduta { Responde, Silencia, Derruba };

// One scripted step: a conduct and, when cStat is not 0, the code to answer
// instead of the one the rules give. `sempre` repeats it forever.
struct Passo {
    Conduta conduta = Conduta::Responde;
    int cStat = 0;
    bool sempre = false;
};

using Roteiro = QHash<ServicoSefaz, QList<Passo>>;

// Reads "autorizacao=110,100;consulta=217*;evento=derruba": per service, the
// steps in order, each a cStat, `silencio` or `derruba`, with `*` to repeat it
// forever. Services are separated by ';' or line breaks.
std::optional<Roteiro> le_roteiro(const QString &texto, QString *erro);

// The authoriser's rules and memory, without the network: takes the payload of
// nfeDadosMsg (enviNFe, consSitNFe, ...) and gives the ret... element to
// answer. It remembers the documents it authorised, denied and cancelled, the
// receipts and the voided ranges, and keeps them in a JSON file when one is set.
//
// The payloads are read as the authorisers require them (default namespace,
// no prefixes), so a raw element is taken by its tags.
class Autorizador
{
public:
    struct Config {
        QString verAplic = QStringLiteral("ORVEX-SIM-SEFAZ-1.0");
        QString arquivoEstado; // JSON; read at start and rewritten on every change
        std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
        // An extra check of the NFe received (signature, schema): a rejection
        // code to answer, or 0 when the document passes.
        std::function<int(const QByteArray &enviNFe)> verificaDocumento;
        QList<Contribuinte> cadastro = cadastro_padrao();
    };

    struct Resultado {
        Conduta conduta = Conduta::Responde;
        QByteArray retorno; // the ret... element, in the NF-e namespace
    };

    explicit Autorizador(Config config);

    bool carrega(QString *erro);
    Resultado atende(ServicoSefaz servico, const QByteArray &dados);

    // Steps of a service replace those it had; an empty script clears them all.
    void defineRoteiro(const Roteiro &roteiro);
    // What it remembers, as in the JSON file.
    QByteArray estadoJson() const;

private:
    struct Nota {
        QString chave, cnpj, modelo, serie, nProt, dhRecbto;
        qint64 numero = 0;
        int situacao = 0; // 100 authorised, 110 denied, 101 cancelled
        QByteArray protNFe;
        QByteArrayList eventos; // procEventoNFe, as a query returns them
    };
    struct Inutilizacao {
        QString cnpj, modelo, serie;
        qint64 inicio = 0, fim = 0;
    };
    struct Recibo {
        QString cUF;
        QByteArray protNFe; // empty while the batch is "in processing"
    };

    Passo proximoPasso(ServicoSefaz servico);
    QByteArray autoriza(const QByteArray &dados, int forcado);
    QByteArray retAutorizacao(const QByteArray &dados, int forcado);
    QByteArray consulta(const QByteArray &dados, int forcado);
    QByteArray status(const QByteArray &dados, int forcado);
    QByteArray evento(const QByteArray &dados, int forcado);
    QByteArray inutiliza(const QByteArray &dados, int forcado);
    QByteArray consultaCadastro(const QByteArray &dados, int forcado);

    QString dataHora() const;
    QString novoProtocolo(const QString &cUF);
    const Nota *notaDoNumero(const QString &cnpj, const QString &modelo, const QString &serie, qint64 numero) const;
    void grava();

    Config m_config;
    Roteiro m_roteiro;
    QMap<QString, Nota> m_notas; // by key
    QList<Inutilizacao> m_inutilizacoes;
    QMap<QString, Recibo> m_recibos; // by nRec
    qint64 m_sequencia = 0;
};

} // namespace orvex::sim
