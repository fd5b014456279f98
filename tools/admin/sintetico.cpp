#include "loja.h"

#include "data/funcoes.h"

#include <QRandomGenerator>

namespace orvex::admin {

namespace {

const char *const substantivos[] = {"Arroz",  "Feijao", "Cafe",   "Acucar", "Oleo",  "Sabao",  "Detergente", "Biscoito",
                                    "Leite",  "Queijo", "Parafuso", "Prego", "Tinta", "Pincel", "Lampada",    "Cabo",
                                    "Tomada", "Caneta", "Caderno", "Cola",  "Fita",  "Martelo", "Chave",     "Alicate"};
const char *const qualidades[] = {"Tipo 1", "Integral", "Premium", "Extra", "Branco", "Preto", "Azul",  "Grande",
                                  "Pequeno", "Inox",    "Galvanizado", "Fosco", "Brilho", "Light", "Zero", "Tradicional"};
const char *const medidas[] = {"1kg", "500g", "5kg", "1L", "900ml", "2m", "10mm", "3/8", "18L", "un"};
const char *const marcas[] = {"Tio Joao", "Camil", "Pilao", "Uniao", "Liza", "Ype", "Tramontina", "Gerdau",
                              "Suvinil", "Tigre", "Bic", "Faber", "Nestle", "Vigor", "Philips", "Pial"};

} // namespace

bool geraCatalogo(const Banco &banco, int quantidade, QString *erro, const std::function<void(int)> &progresso)
{
    auto maior = banco.consulta(QStringLiteral("SELECT COALESCE(MAX(codigo), 0) FROM produtos"), {}, erro);
    if (!maior || !maior->next())
        return false;
    const int inicio = maior->value(0).toInt() + 1;

    // Several rows per INSERT keep the round trips to PostgreSQL few.
    const QStringList colunas = {QStringLiteral("codigo"), QStringLiteral("ref"),   QStringLiteral("descricao"),
                                 QStringLiteral("un"),     QStringLiteral("barra"), QStringLiteral("marca"),
                                 QStringLiteral("ncm"),    QStringLiteral("custo"), QStringLiteral("venda"),
                                 QStringLiteral("qtde"),   QStringLiteral("apagado")};
    constexpr int porComando = 500;
    const QString umaLinha = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)");

    QRandomGenerator aleatorio(20261213u + quint32(inicio));
    Transacao t(banco);
    for (int feitos = 0; feitos < quantidade && t.ok();) {
        const int lote = std::min(porComando, quantidade - feitos);
        QVariantList valores;
        valores.reserve(lote * colunas.size());
        for (int i = 0; i < lote; ++i) {
            const int codigo = inicio + feitos + i;
            const QString doze = QStringLiteral("789%1").arg(codigo, 9, 10, QChar(u'0'));
            const double custo = 1.0 + aleatorio.bounded(50000) / 100.0;
            valores << codigo << QStringLiteral("R%1").arg(codigo)
                    << QStringLiteral("%1 %2 %3")
                           .arg(QLatin1StringView(substantivos[aleatorio.bounded(int(std::size(substantivos)))]),
                                QLatin1StringView(qualidades[aleatorio.bounded(int(std::size(qualidades)))]),
                                QLatin1StringView(medidas[aleatorio.bounded(int(std::size(medidas)))]))
                    << QStringLiteral("UN") << doze + digito_gtin(doze)
                    << QString::fromLatin1(marcas[aleatorio.bounded(int(std::size(marcas)))])
                    << QStringLiteral("%1").arg(aleatorio.bounded(10000000, 99999999)) << custo
                    << std::round(custo * 145.0) / 100.0 << double(aleatorio.bounded(500)) << false;
        }
        QStringList linhas;
        for (int i = 0; i < lote; ++i)
            linhas << umaLinha;
        t.executa(QStringLiteral("INSERT INTO produtos (%1) VALUES %2")
                      .arg(colunas.join(u','), linhas.join(u',')),
                  valores);
        feitos += lote;
        if (progresso)
            progresso(feitos);
    }
    if (!t.commit()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    for (const QString &sql : banco.dialeto().avancaChave(*banco.esquema().tabela(QStringLiteral("produtos"))))
        if (!banco.executa(sql, {}, erro))
            return false;
    return true;
}

} // namespace orvex::admin
