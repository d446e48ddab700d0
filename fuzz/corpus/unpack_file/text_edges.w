lone
LF
CR alonenext

ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’ù’þ”þ”
zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzü¦at
lastafter the end
