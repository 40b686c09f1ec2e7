#include "core/lessons/builtin_lessons.h"

namespace clavora {

// Each content: title, order and description lines, an empty line, then the lesson text.
const std::array<BuiltinLesson, 10> BUILTIN_LESSONS = {{
    {"01_rangee_base_index.txt", R"LESSON(# Leçon 1 - Rangée de base : index
# Ordre suggéré : 1
# Description : Les touches f g h j avec les index

fj fj fj fj fj
ff jj fj jf ff jj
fjf jfj ffj jff
ffjj jjff fjfj jfjf
f j f j f j f j f j
jjj fff jfj fjf
fj fj fj fj fj fj fj
)LESSON"},
    {"02_rangee_base_complete.txt", R"LESSON(# Leçon 2 - Rangée de base complète
# Ordre suggéré : 2
# Description : asdf et jkl; - les 8 doigts

asdf jkl; asdf jkl;
aa ss dd ff jj kk ll ;;
asdfjkl; ;lkjfdsa
asdf jkl; asdf jkl;
fds a jkl ; fds a jkl ;
ask a sad lass
all falls dad adds
)LESSON"},
    {"03_rangee_haute.txt", R"LESSON(# Leçon 3 - Rangée haute
# Ordre suggéré : 3
# Description : qwerty et yuiop

qwer tyui op
qq ww ee rr tt yy uu ii oo pp
quit rope type
your power quite
we type words here
power type quite wore
)LESSON"},
    {"04_rangee_basse.txt", R"LESSON(# Leçon 4 - Rangée basse
# Ordre suggéré : 4
# Description : zxcv et bnm

zxcv bnm,
zz xx cc vv bb nn mm
zinc bench cave
move box can zinc
van box mix can
)LESSON"},
    {"05_mots_courants.txt", R"LESSON(# Leçon 5 - Mots courants
# Ordre suggéré : 5
# Description : Les 100 mots les plus fréquents

le la les un une des
est sont fait avec dans
pour sur par plus tout
mais ou et donc or ni car
je tu il elle nous vous ils
ce qui que quoi dont
avoir être faire aller venir
voir savoir pouvoir vouloir
)LESSON"},
    {"06_phrases_simples.txt", R"LESSON(# Leçon 6 - Phrases simples
# Ordre suggéré : 6
# Description : Premières phrases complètes

Le chat dort sur le tapis.
La maison est grande et belle.
Il fait beau aujourd'hui.
Nous allons au marché ce matin.
Les enfants jouent dans le jardin.
Mon ami habite dans cette rue.
Le livre est posé sur la table.
)LESSON"},
    {"07_chiffres_ponctuation.txt", R"LESSON(# Leçon 7 - Chiffres et ponctuation
# Ordre suggéré : 7
# Description : Les chiffres et la ponctuation courante

123 456 789 0
1234567890
Il est 14h30.
Le prix est 12,50 euros.
Appelez le 01 23 45 67 89.
Bonjour ! Comment allez-vous ?
Oui, bien sûr : c'est possible.
)LESSON"},
    {"08_texte_suivi.txt", R"LESSON(# Leçon 8 - Texte suivi
# Ordre suggéré : 8
# Description : Un texte réel à vitesse normale

La dactylographie est l'art de taper rapidement et avec précision sur un clavier. Cette compétence, autrefois réservée aux secrétaires, est aujourd'hui indispensable pour tout utilisateur d'ordinateur. En pratiquant régulièrement, on peut atteindre des vitesses impressionnantes tout en conservant une excellente précision.
)LESSON"},
    {"09_vitesse_avance.txt", R"LESSON(# Leçon 9 - Vitesse avancée
# Ordre suggéré : 9
# Description : Texte dense pour progresser en vitesse

Le développement informatique requiert une maîtrise solide du clavier. Les programmeurs qui tapent vite gagnent un temps précieux. La pratique quotidienne améliore considérablement la vitesse et réduit les erreurs. Visez la régularité avant la vitesse pure : un rythme constant est plus efficace que des rafales irrégulières.
)LESSON"},
    {"10_programmation.txt", R"LESSON(# Leçon 10 - Symboles de programmation
# Ordre suggéré : 10
# Description : Caractères spéciaux utilisés en code

int main() {
    printf("Hello, World!\n");
    return 0;
}

def calculate(x, y):
    result = x + y * 2
    return result

SELECT * FROM users WHERE id = 42;
git commit -m "fix: corrected bug #123"
)LESSON"},
}};

} // namespace clavora
