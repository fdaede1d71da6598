"""Title pools for the synthetic generator.

Latin titles come from the expected titles of the training share of the real names (never
from validation names) and from word lists; native-script titles come from hand-made lists of
well-known works, each with its Latin title where it has one.
"""
import os
import re
import random

from split import is_validation
import sources

ENGLISH_WORDS = """the of and a in to love night day dark last first man woman girl boy king queen
world war star city house home life death blood fire ice water black white red blue green gold
silver shadow light dream story tale secret lost found return rise fall end beginning new old
little big great good bad wild lone long road river sea ocean island mountain valley forest
garden summer winter spring autumn moon sun sky heart soul mind eye hand time space year hour
game hunter killer rider runner walker dancer singer doctor lawyer agent spy soldier ghost
angel devil god hero legend empire kingdom castle tower bridge street station train ship
plane car machine robot alien monster dragon wolf tiger lion bird horse dog cat fox bear
family brothers sisters friends children kids school college office hotel hospital prison
crime justice law order power money gold diamond crown sword shield code project mission
operation protocol files chronicles diaries adventures journey quest escape rescue revenge
edge zero one two three seven ten hundred thousand million paradise heaven hell inferno
storm thunder rain snow wind silence echo voice song music dance party wedding funeral
mystery murder detective case club society company factory farm ranch west east north
south border frontier planet galaxy universe earth mars venus titan atlas phoenix omega
alpha delta sigma bravo echo victor yankee tango under over beyond between behind inside
outside against without forever never always tomorrow yesterday today tonight midnight
morning evening golden broken hidden fallen burning frozen silent deadly final perfect
strange wonderful beautiful dangerous crazy happy lucky lonely brave young royal holy""".split()

# (native title, Latin title or None, script) of well-known works.
NATIVE_TITLES = [
    ("进击的巨人", "Attack on Titan", "zh"), ("名侦探柯南", "Detective Conan", "zh"),
    ("海贼王", "One Piece", "zh"), ("流浪地球", "The Wandering Earth", "zh"),
    ("流浪地球2", "The Wandering Earth II", "zh"), ("三体", "Three-Body", "zh"),
    ("庆余年", "Joy of Life", "zh"), ("琅琊榜", "Nirvana in Fire", "zh"),
    ("狂飙", "The Knockout", "zh"), ("繁花", "Blossoms Shanghai", "zh"),
    ("长安十二时辰", "The Longest Day in Chang'an", "zh"), ("让子弹飞", "Let the Bullets Fly", "zh"),
    ("霸王别姬", "Farewell My Concubine", "zh"), ("无间道", "Infernal Affairs", "zh"),
    ("卧虎藏龙", "Crouching Tiger Hidden Dragon", "zh"), ("斗罗大陆", "Soul Land", "zh"),
    ("完美世界", "Perfect World", "zh"), ("斗破苍穹", "Battle Through the Heavens", "zh"),
    ("凡人修仙传", "A Record of a Mortal's Journey to Immortality", "zh"),
    ("满江红", "Full River Red", "zh"), ("热辣滚烫", "YOLO", "zh"),
    ("封神第一部", "Creation of the Gods", "zh"), ("西游记", "Journey to the West", "zh"),
    ("甄嬛传", "Empresses in the Palace", "zh"), ("漫长的季节", "The Long Season", "zh"),
    ("隐秘的角落", "The Bad Kids", "zh"), ("鬼灭之刃", "Demon Slayer", "zh"),
    ("咒术回战", "Jujutsu Kaisen", "zh"), ("间谍过家家", "Spy x Family", "zh"),
    ("葬送的芙莉莲", "Frieren", "zh"), ("我推的孩子", "Oshi no Ko", "zh"),
    ("孤独摇滚", "Bocchi the Rock!", "zh"), ("药屋少女的呢喃", "The Apothecary Diaries", "zh"),
    ("紫罗兰永恒花园", "Violet Evergarden", "zh"), ("你的名字", "Your Name", "zh"),
    ("铃芽之旅", "Suzume", "zh"), ("千与千寻", "Spirited Away", "zh"), ("龙猫", "My Neighbor Totoro", "zh"),
    ("天气之子", "Weathering with You", "zh"), ("哆啦A梦", "Doraemon", "zh"),
    ("灌篮高手", "Slam Dunk", "zh"), ("火影忍者", "Naruto", "zh"), ("死神", "Bleach", "zh"),
    ("一拳超人", "One Punch Man", "zh"), ("刀剑神域", "Sword Art Online", "zh"),
    ("来自深渊", "Made in Abyss", "zh"), ("辉夜大小姐想让我告白", "Kaguya-sama Love Is War", "zh"),
    ("关于我转生变成史莱姆这档事", "That Time I Got Reincarnated as a Slime", "zh"),
    ("全职高手", "The King's Avatar", "zh"), ("魔道祖师", "Mo Dao Zu Shi", "zh"),
    ("天官赐福", "Heaven Official's Blessing", "zh"), ("时光代理人", "Link Click", "zh"),
    ("雾山五行", "Fog Hill of Five Elements", "zh"), ("一人之下", "The Outcast", "zh"),
    ("吞噬星空", "Swallowed Star", "zh"), ("仙逆", "Renegade Immortal", "zh"),
    ("遮天", "Shrouding the Heavens", "zh"), ("武动乾坤", "Martial Universe", "zh"),
    ("大奉打更人", None, "zh"), ("与凤行", "The Legend of Shen Li", "zh"), ("长相思", "Lost You Forever", "zh"),
    ("莲花楼", "Mysterious Lotus Casebook", "zh"), ("去有风的地方", "Meet Yourself", "zh"),
    ("漫长的告白", None, "zh"), ("我的人间烟火", "Fireworks of My Heart", "zh"),
    ("年会不能停！", "Johnny Keep Walking", "zh"), ("抓娃娃", "Successor", "zh"),
    ("超能警探", "Memorist", "zh"), ("奥本海默", "Oppenheimer", "zh"), ("沙丘", "Dune", "zh"),
    ("复仇者联盟", "The Avengers", "zh"), ("星际穿越", "Interstellar", "zh"), ("盗梦空间", "Inception", "zh"),
    ("肖申克的救赎", "The Shawshank Redemption", "zh"), ("阿甘正传", "Forrest Gump", "zh"),
    ("泰坦尼克号", "Titanic", "zh"), ("权力的游戏", "Game of Thrones", "zh"), ("绝命毒师", "Breaking Bad", "zh"),
    ("怪奇物语", "Stranger Things", "zh"), ("老友记", "Friends", "zh"), ("生活大爆炸", "The Big Bang Theory", "zh"),
    ("唐人街探案", "Detective Chinatown", "zh"), ("战狼2", "Wolf Warrior 2", "zh"), ("哪吒之魔童降世", "Ne Zha", "zh"),
    ("进撃の巨人", "Shingeki no Kyojin", "ja"), ("鬼滅の刃", "Kimetsu no Yaiba", "ja"),
    ("呪術廻戦", "Jujutsu Kaisen", "ja"), ("僕のヒーローアカデミア", "Boku no Hero Academia", "ja"),
    ("ワンピース", "One Piece", "ja"), ("名探偵コナン", "Meitantei Conan", "ja"),
    ("君の名は。", "Kimi no Na wa", "ja"), ("千と千尋の神隠し", "Sen to Chihiro no Kamikakushi", "ja"),
    ("となりのトトロ", "Tonari no Totoro", "ja"), ("葬送のフリーレン", "Sousou no Frieren", "ja"),
    ("推しの子", "Oshi no Ko", "ja"), ("ぼっち・ざ・ろっく！", "Bocchi the Rock!", "ja"),
    ("薬屋のひとりごと", "Kusuriya no Hitorigoto", "ja"), ("チェンソーマン", "Chainsaw Man", "ja"),
    ("スパイファミリー", "Spy x Family", "ja"), ("転生したらスライムだった件", "Tensei shitara Slime Datta Ken", "ja"),
    ("かぐや様は告らせたい", "Kaguya-sama wa Kokurasetai", "ja"),
    ("ソードアート・オンライン", "Sword Art Online", "ja"), ("新世紀エヴァンゲリオン", "Neon Genesis Evangelion", "ja"),
    ("涼宮ハルヒの憂鬱", "Suzumiya Haruhi no Yuuutsu", "ja"), ("けいおん！", "K-On!", "ja"),
    ("ヴァイオレット・エヴァーガーデン", "Violet Evergarden", "ja"), ("東京リベンジャーズ", "Tokyo Revengers", "ja"),
    ("ダンジョン飯", "Dungeon Meshi", "ja"), ("魔法少女まどか☆マギカ", "Mahou Shoujo Madoka Magica", "ja"),
    ("銀魂", "Gintama", "ja"), ("ハイキュー!!", "Haikyuu!!", "ja"), ("七つの大罪", "Nanatsu no Taizai", "ja"),
    ("四月は君の嘘", "Shigatsu wa Kimi no Uso", "ja"), ("無職転生", "Mushoku Tensei", "ja"),
    ("盾の勇者の成り上がり", "Tate no Yuusha no Nariagari", "ja"), ("鋼の錬金術師", "Hagane no Renkinjutsushi", "ja"),
    ("この素晴らしい世界に祝福を！", "Kono Subarashii Sekai ni Shukufuku wo!", "ja"),
    ("響け！ユーフォニアム", "Hibike! Euphonium", "ja"), ("ゆるキャン△", "Yuru Camp", "ja"),
    ("からかい上手の高木さん", "Karakai Jouzu no Takagi-san", "ja"), ("よふかしのうた", "Yofukashi no Uta", "ja"),
    ("怪獣8号", "Kaiju No. 8", "ja"), ("ブルーロック", "Blue Lock", "ja"), ("水星の魔女", "The Witch from Mercury", "ja"),
    ("乃木坂工事中", None, "ja"), ("半沢直樹", "Hanzawa Naoki", "ja"), ("silent", None, "ja"),
    ("逃げるは恥だが役に立つ", "Nigeru wa Haji da ga Yaku ni Tatsu", "ja"), ("孤独のグルメ", "Kodoku no Gurume", "ja"),
    ("Мистер Робот", "Mr. Robot", "ru"), ("Викинги", "Vikings", "ru"), ("Друзья", "Friends", "ru"),
    ("Игра престолов", "Game of Thrones", "ru"), ("Во все тяжкие", "Breaking Bad", "ru"),
    ("Ведьмак", "The Witcher", "ru"), ("Очень странные дела", "Stranger Things", "ru"),
    ("Интерны", None, "ru"), ("Кухня", None, "ru"), ("Метод", None, "ru"),
    ("Слово пацана. Кровь на асфальте", None, "ru"), ("Бригада", None, "ru"),
    ("Трудные подростки", None, "ru"), ("Мастер и Маргарита", "The Master and Margarita", "ru"),
    ("Дюна", "Dune", "ru"), ("Оппенгеймер", "Oppenheimer", "ru"), ("Интерстеллар", "Interstellar", "ru"),
    ("Начало", "Inception", "ru"), ("Побег из Шоушенка", "The Shawshank Redemption", "ru"),
    ("Зелёная миля", "The Green Mile", "ru"), ("Брат", None, "ru"), ("Ирония судьбы", None, "ru"),
    ("Москва слезам не верит", None, "ru"), ("Левиафан", "Leviathan", "ru"), ("Чебурашка", None, "ru"),
    ("Холоп", None, "ru"), ("Сталкер", "Stalker", "ru"), ("Солярис", "Solaris", "ru"),
    ("Аватар", "Avatar", "ru"), ("Джокер", "Joker", "ru"), ("Тетрадь смерти", "Death Note", "ru"),
    ("Атака титанов", "Attack on Titan", "ru"), ("Ходячие мертвецы", "The Walking Dead", "ru"),
    ("Доктор Хаус", "House M.D.", "ru"), ("Шерлок", "Sherlock", "ru"),
    ("Теория большого взрыва", "The Big Bang Theory", "ru"), ("Пацаны", "The Boys", "ru"),
    ("Одни из нас", "The Last of Us", "ru"), ("Дом дракона", "House of the Dragon", "ru"),
    ("Властелин колец: Кольца власти", "The Lord of the Rings: The Rings of Power", "ru"),
    ("Клинок, рассекающий демонов", "Kimetsu no Yaiba", "ru"), ("Мандалорец", "The Mandalorian", "ru"),
    ("Остаться в живых", "Lost", "ru"), ("Секретные материалы", "The X-Files", "ru"),
    ("Симпсоны", "The Simpsons", "ru"), ("Гарри Поттер и философский камень", "Harry Potter and the Philosopher's Stone", "ru"),
    ("Сопрано", "The Sopranos", "ru"), ("Бумажный дом", "La Casa de Papel", "ru"),
    ("Справжня серія", "True Series", "uk"), ("Будинок дракона", "House of the Dragon", "uk"),
    ("Відьмак", "The Witcher", "uk"), ("Останні з нас", "The Last of Us", "uk"),
    ("오징어 게임", "Squid Game", "ko"), ("기생충", "Parasite", "ko"), ("더 글로리", "The Glory", "ko"),
    ("사랑의 불시착", "Crash Landing on You", "ko"), ("도깨비", "Goblin", "ko"), ("무빙", "Moving", "ko"),
    ("킹덤", "Kingdom", "ko"), ("이상한 변호사 우영우", "Extraordinary Attorney Woo", "ko"),
    ("나의 아저씨", "My Mister", "ko"), ("눈물의 여왕", "Queen of Tears", "ko"), ("런닝맨", "Running Man", "ko"),
]

# Native titles of live-action works; every other Japanese title and these Chinese ones are animation.
LIVE_ACTION_JA = {"半沢直樹", "silent", "逃げるは恥だが役に立つ", "孤独のグルメ", "乃木坂工事中"}
ANIMATED_ZH = {"进击的巨人", "名侦探柯南", "海贼王", "斗罗大陆", "完美世界", "斗破苍穹", "凡人修仙传", "鬼灭之刃",
               "咒术回战", "间谍过家家", "葬送的芙莉莲", "我推的孩子", "孤独摇滚", "药屋少女的呢喃", "紫罗兰永恒花园",
               "你的名字", "铃芽之旅", "千与千寻", "龙猫", "天气之子", "哆啦A梦", "灌篮高手", "火影忍者", "死神",
               "一拳超人", "刀剑神域", "来自深渊", "辉夜大小姐想让我告白", "关于我转生变成史莱姆这档事", "全职高手",
               "魔道祖师", "天官赐福", "时光代理人", "雾山五行", "一人之下", "吞噬星空", "仙逆", "遮天", "武动乾坤",
               "哪吒之魔童降世"}


def is_animated(native, script):
    if script == "ja":
        return native not in LIVE_ACTION_JA
    return native in ANIMATED_ZH


ROMAJI_WORDS = """no wa ga wo ni de to mo kara made shoujo shounen yuusha maou sekai isekai tensei
kimi boku ore watashi koi ai hana yume sora umi hoshi tsuki hikari kage kami oni ken mahou
gakuen seishun monogatari densetsu senki kaisen tantei kanojo kareshi imouto onii chan san
sama sensei kun tachi no desu masu shinai nai suru kaze mizu hi tsuchi yami shiro kuro aka
ao midori kiseki kokoro namida egao sakura natsu fuyu haru aki tokyo kyoto osaka""".split()

RUSSIAN_WORDS = """любовь ночь день тьма свет мир война город дом жизнь смерть кровь огонь лёд вода
черный белый красный последний первый новый старый большой маленький герой легенда тайна
путь дорога река море остров гора лес зима лето весна осень луна солнце небо сердце душа
время игра охотник убийца доктор агент шпион солдат призрак ангел демон бог король королева
империя замок башня мост улица поезд корабль машина робот дракон волк тигр семья братья
сестры друзья дети школа больница тюрьма закон порядок деньги золото меч щит код миссия
операция история приключения""".split()

# Words that name a format, a language or a marker elsewhere in a release name but occur in real
# titles too (A Complete Unknown, The Final Chapter, Scary Movie, The Italian Job): titles carry them
# now and then so that position, not the word, decides.
MARKER_LIKE_TITLE_WORDS = """Complete Movie Final Chapter Special Collection Part Unknown Extended Limited
Proper Dual Multi Web Cam Screen Uncut Extras Episode Series Season Volume Edition Remastered Director
Pilot Bonus Trailer Internal Real Repack Sample Remux Digital Cinema Theatrical Festival Premiere Finale
French Italian German English Spanish Russian Japanese Chinese Korean Swedish Dutch Polish Hindi Irish
Complete Ultimate Legacy Anniversary Criterion Imax Hybrid Retail Subbed Dubbed Untitled""".split()

_CJK_RE = re.compile(r"[\u3040-\u30ff\u3400-\u9fff\uac00-\ud7af\u0400-\u04ff]")
_BAD_TITLE_RE = re.compile(r"[\[\]{}()|/\\]|^\W|\d{3,4}p|S\d\dE\d\d", re.I)


class TitlePools:
    def __init__(self, seed=1):
        rnd = random.Random(seed)
        latin, episode_titles, words = set(), set(), set()
        for source, line, rec in sources.corpora_records():
            if is_validation(rec["name"]):
                continue
            exp = rec.get("expect", {})
            for key in ("title", "episode_title"):
                t = exp.get(key)
                if isinstance(t, str) and 1 <= len(t) <= 70 and not _CJK_RE.search(t) \
                        and not _BAD_TITLE_RE.search(t):
                    (latin if key == "title" else episode_titles).add(t.strip())
        for name, exp in sources.guessit_records():
            base = name.replace("\\", "/").rsplit("/", 1)[-1].strip()
            if is_validation(base):      # the split of guessit's names is by file name
                continue
            for key, pool in (("title", latin), ("episode_title", episode_titles)):
                t = exp.get(key)
                if isinstance(t, str) and 1 <= len(t) <= 70 and not _BAD_TITLE_RE.search(t):
                    pool.add(t.strip())
        for t in latin | episode_titles:
            for w in re.split(r"[\s.]+", t):
                if re.fullmatch(r"[A-Za-z][A-Za-z'!?&-]{1,14}", w):
                    words.add(w)
        words.update(w.capitalize() for w in ENGLISH_WORDS)
        # the suites' title conventions keep a year or a season at the end: the corpus does not
        latin = {re.sub(r"[\s.]+(?:\(?(?:19|20)\d\d\)?|S\d{1,2})$", "", t) for t in latin}
        self.latin = sorted(t for t in latin if t)
        self.episode_titles = sorted(episode_titles)
        self.words = sorted(words)
        self.native = NATIVE_TITLES
        self.rnd = rnd

    def composed_latin(self, rnd, lo=1, hi=5):
        n = rnd.randint(lo, hi)
        ws = [rnd.choice(self.words) for _ in range(n)]
        if n > 1 and rnd.random() < 0.3:
            ws.insert(0, "The")
        out = []
        for i, w in enumerate(ws):
            if i and w.lower() in ("the", "of", "and", "a", "in", "to") and rnd.random() < 0.7:
                w = w.lower()
            elif rnd.random() < 0.85:
                w = w[:1].upper() + w[1:]
            out.append(w)
        if rnd.random() < 0.12:
            at = rnd.randint(0, len(out))
            out.insert(at, rnd.choice(MARKER_LIKE_TITLE_WORDS))
            if at == 0 and rnd.random() < 0.5:
                out.insert(0, rnd.choice(["The", "A"]))
        if n > 1 and rnd.random() < 0.1:
            # a title and its subtitle, written with a colon (Thor: The Dark World)
            cut = rnd.randint(1, len(out) - 1)
            out[cut - 1] += ":"
        if rnd.random() < 0.08:
            out.append(rnd.choice(["2", "3", "II", "III", "IV", "Part 2", "Returns", "Begins",
                                   "Reloaded", "Resurrection", "Forever", "Origins", "Rising"]))
        if rnd.random() < 0.05 and len(out) > 1:
            # a number inside a title; a year-like number at its end would be read as the year
            out.insert(rnd.randint(0, len(out) - 1), rnd.choice(["1917", "2012", "1984", "2001",
                                                                 "300", "9", "21", "42", "101"]))
        return " ".join(out)

    def latin_title(self, rnd):
        if self.latin and rnd.random() < 0.45:
            return rnd.choice(self.latin)
        return self.composed_latin(rnd)

    def episode_title(self, rnd):
        if self.episode_titles and rnd.random() < 0.3:
            return rnd.choice(self.episode_titles)
        return self.composed_latin(rnd, 1, 6)

    def romaji_title(self, rnd):
        n = rnd.randint(2, 6)
        ws = [rnd.choice(ROMAJI_WORDS) for _ in range(n)]
        ws[0] = ws[0].capitalize()
        for i in range(1, n):
            if rnd.random() < 0.5 and ws[i] not in ("no", "wa", "ga", "wo", "ni", "de", "to", "mo"):
                ws[i] = ws[i].capitalize()
        t = " ".join(ws)
        if rnd.random() < 0.1:
            t += rnd.choice(["!", "!!", "?", "."])
        return t

    def russian_title(self, rnd):
        n = rnd.randint(1, 4)
        ws = [rnd.choice(RUSSIAN_WORDS) for _ in range(n)]
        ws[0] = ws[0].capitalize()
        return " ".join(ws)

    def native_title(self, rnd, script=None, animated=None):
        pool = [t for t in self.native if (script is None or t[2] == script)
                and (animated is None or is_animated(t[0], t[2]) == animated)]
        return rnd.choice(pool)
