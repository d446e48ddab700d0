ChapıË7. PúÅ, Sùšs ù¿Packş˜ı•Text

Aù¨üé lisüÆiùäonú¨aù£ş¯carriş§out one
afıËanüÖ. EaşÖiùäş¦livş§atş addşÁsımemoryüç
ş”ù£ş¯keepıáregisş°üíù¨ş¤uıÆ,û”holdü¤
addşÁsù“next iùäonı™fetchûõcycleù“machine
şšsiıÎ: fetchü“iùäon,şâcodşÔt, executşÔtûºmove
ûÀuıÆ on. A jump iùäş¦doesıÙhı—moreı n loadş¨new
valueşŸúšcouıÆ,úÏatüÜideaı›enoughı™build loops,
şÏdiû­ı˜cşÌüÃsùÆms.

Whenş¨ùµ cşÌıêûÙùµüíù£ş¯mustş±member
wüÂş¢return. It pushesúÔturn addşÁşÆnş¢aşÇack,ş¡geı¬
ùØşàguıÀs ù¿locş¾ùßsù“new cşÌşõşÒ
blockı•memoryı›cşÌş a frame. Whenü“ùµş±turnsüí
framüápoppedùÅù¨üØinuş§fùÔsavş addşÁs.
Because eşåy cşÌ getıáfşÁh frame,ş¨ùµşğy cşÌ itself.
TıªisùÃonûºitùçnaturş¾wayı™writeş aù¡
ü›works ş¦a sùšşâfinûÕş°mü smşÌerş¤pieı²
itself.

CşÜidş¥a binary tree. EaşÖnode holdıákeyü”twoù—s, one
úšleftı¥treeü”oneù™right. Aù—ı›onlyş
addşÁs: aùáûâellü¤ù¨ wüÂş¬memoryûÜext
nodeù±found. An emptyı¥treüámarkûĞa nullù—şõo
visit eşåyş×deıorder, aùÃve ùµ visitûšleft
şÊtreeüínûÜodşÔtselfüínûØightı¥treeûõùµ
