#pragma once

#include "net/servicos.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace orvex {

class AutorizadorNfce;

// documento_valido: the digits of the text checked as a CPF (11) or a CNPJ
// (14); an empty text is valid, any other length is not.
bool documento_valido(const QString &texto);

// The registry query of the state tax authority (consulta cadastro, ConsCad 2.00).
QByteArray cons_cad(const QString &uf, const QString &cnpj);

// What the registry answered: its status and the registrations found.
struct RetornoCadastro {
    int cStat = 0;
    QString xMotivo;
    QList<TCadastro_cliente> cadastros; // each with cnpj, ie, nome, fantasia and the address
};
std::optional<RetornoCadastro> le_ret_cons_cad(const QByteArray &retorno, QString *erro);

// The query through the terminal's NFC-e certificate and the authoriser's
// client; nothing when no answer came, with the reason in *erro.
std::optional<RetornoCadastro> consulta_cadastro_sefaz(const AutorizadorNfce &autorizador, const QString &uf,
                                                       const QString &cnpj, QString *erro);

// The record the SEFAZ window returns: the first registration, `consultou`
// when it has a name. Nothing found leaves it empty.
TCadastro_cliente cadastro_da_sefaz(const RetornoCadastro &retorno);

// What the federal revenue's CNPJ query shows of a company.
struct DadosReceita {
    QString tipo, razao, porte, fantasia, endereco, numero, complemento, bairro, cidade, uf, cep, situacao,
        cnaePrincipal, email, telefone;
    QDate abertura;
    QStringList cnaesSecundarios;
};

// The record the federal window returns (`ie` always empty).
TCadastro_cliente cadastro_da_receita(const QString &cnpj, const DadosReceita &dados);

// The federal revenue's public CNPJ query, which asks for an image challenge
// first. Its page is no published interface, so the terminal speaks a
// protocol of our own to an adapter in front of it:
//   GET  <base>/desafio  → 200 {"id": "...", "imagem": "<PNG in Base64>"}
//   POST <base>/consulta {"id", "cnpj" (14 digits), "resposta"}
//        → 200 {"tipo", "razao", "porte", "abertura" (yyyy-mm-dd), "fantasia",
//               "endereco", "numero", "complemento", "bairro", "cidade", "uf",
//               "cep", "situacao", "cnae_principal", "cnaes_secundarios": [..],
//               "email", "telefone"}
//        → 4xx {"erro": "<why, for the operator>"}
class ConsultaCnpjReceita
{
public:
    virtual ~ConsultaCnpjReceita() = default;
    struct Desafio {
        QString id;
        QByteArray png;
    };
    virtual std::optional<Desafio> desafio(QString *erro) = 0;
    virtual std::optional<DadosReceita> consulta(const QString &id, const QString &cnpj, const QString &resposta,
                                                 QString *erro) = 0;
};

// The port over HTTP(S) to the adapter at `base` (a setting: `Receita_URL_Consulta`).
std::unique_ptr<ConsultaCnpjReceita> consulta_receita_http(const QUrl &base, int esperaMs = 15000);

} // namespace orvex
