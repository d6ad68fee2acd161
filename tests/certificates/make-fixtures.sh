#!/usr/bin/env bash
# Makes the test certificates in fixtures/ with openssl, and for each one the
# values that openssl shows for its subject and issuer attributes:
#   <name>.der, <name>.pem     the certificate
#   <name>.expected            "<subject|issuer> <dotted OID> <hex>" per
#                              attribute type, first occurrence only; <hex>
#                              is the value in Windows-1251 (iconv, characters
#                              it lacks left out), "!49" when longer than 1023
# Run it again only to replace the fixtures; tests read the files as they are.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/fixtures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ec_key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
rsa_key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }

# A CA that issues the others; 20000 days puts notAfter in GeneralizedTime.
ec_key "$work/ca.key"
openssl req -x509 -new -key "$work/ca.key" -days 20000 -utf8 -sha256 \
  -subj "/C=RU/O=Удостоверяющий центр «Тест»/CN=Тестовый УЦ №1" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
  -out "$work/ca-ec.pem"

issue() {  # name key csr-args... : a v3 certificate signed by the CA
  local name="$1" key="$2"; shift 2
  openssl req -new -key "$key" -utf8 "$@" -out "$work/$name.csr"
  printf 'keyUsage=critical,digitalSignature\nsubjectAltName=email:test@example.org\n' >"$work/ext"
  openssl x509 -req -in "$work/$name.csr" -CA "$work/ca-ec.pem" -CAkey "$work/ca.key" -set_serial 0x1234 \
    -days 365 -sha256 -extfile "$work/ext" -out "$work/$name.pem" 2>/dev/null
}

# UTF8String values: Russian, Ukrainian and Belarusian letters, « » №, the
# euro sign (three octets in UTF-8) and a CJK character that 1251 lacks; two OU.
rsa_key "$work/rsa.key"
issue leaf-rsa-utf8 "$work/rsa.key" \
  -subj "/C=UA/ST=Київська обл./L=Біла Церква/O=ТОВ «Ґрунт» № 7/OU=Відділ їжі/OU=Друге/title=Бухгалтер € 中/CN=Ілля Ўладзімір Ёжиков/emailAddress=ilya@example.org"

# BMPString values (string_mask default picks them for Cyrillic).
ec_key "$work/ec.key"
cat >"$work/bmp.cnf" <<'CNF'
[req]
distinguished_name = dn
string_mask = default
utf8 = yes
prompt = no
[dn]
C = RU
O = ООО «Ромашка»
OU = Ўзор і Ёлка
CN = Пётр Сидоров
CNF
issue leaf-ec-bmp "$work/ec.key" -config "$work/bmp.cnf"

# A multi-valued RDN, self-signed.
ec_key "$work/multi.key"
openssl req -x509 -new -key "$work/multi.key" -days 365 -utf8 -multivalue-rdn \
  -subj "/O=Орган/CN=Анна Петрова+SN=Петрова+GN=Анна" -out "$work/multi-rdn.pem"

# A version 1 certificate: no extensions.
openssl req -new -key "$work/rsa.key" -utf8 -subj "/CN=Версия один/O=Test Org" -out "$work/v1.csr"
openssl x509 -req -in "$work/v1.csr" -CA "$work/ca-ec.pem" -CAkey "$work/ca.key" -set_serial 7 -days 30 \
  -out "$work/v1-rsa.pem" 2>/dev/null

# An attribute value longer than the decoder reads, before the common name.
long="$(head -c 1100 /dev/zero | tr '\0' 'a')"
openssl req -x509 -new -key "$work/ec.key" -days 365 -utf8 -subj "/description=$long/CN=После длинного" \
  -out "$work/long-attribute.pem"

expected() {  # name: the attribute values openssl shows
  local which
  for which in subject issuer; do
    openssl x509 -inform DER -in "$1.der" -noout "-$which" -nameopt sep_multiline,oid,utf8 |
      tail -n +2 | sed -e 's/^ *//' -e 's/ + /\n/g' |
      while IFS= read -r field; do
        local oid="${field%%=*}" value="${field#*=}" hex
        hex="$(printf '%s' "$value" | iconv -c -f UTF-8 -t CP1251 | od -An -v -tx1 | tr -d ' \n')"
        [ ${#hex} -gt 2046 ] && hex='!49'
        printf '%s %s %s\n' "$which" "$oid" "${hex:-}"
      done
  done | awk '!seen[$1" "$2]++'
}

for name in ca-ec leaf-rsa-utf8 leaf-ec-bmp multi-rdn v1-rsa long-attribute; do
  openssl x509 -in "$work/$name.pem" -outform DER -out "$name.der"
  openssl x509 -in "$work/$name.pem" -out "$name.pem"
  expected "$name" >"$name.expected"
done
echo "fixtures written to $(pwd)"
