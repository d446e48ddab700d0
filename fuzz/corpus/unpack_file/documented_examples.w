
úú
úúú”
ù’þ’
þ”þ”
ù—ù¨
ý”— byte
ùù—
’õÿ€
ü¦at
þõ
ù“zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzþþq
abü
üaý 
úù—
ûÿ
ùùù
