"""Vocabularies shared by the synthetic generator and the rule tagger.

Each list holds spellings as they appear in release names. The generator draws from them
(the first entries more often); the tagger turns them into patterns whose inner separators
may be any of space, dot, hyphen or underscore.
"""

RESOLUTIONS = ["1080p", "720p", "2160p", "480p", "1080i", "576p", "4K", "360p", "1440p",
               "720P", "1080P", "2160P", "540p", "576i", "480i", "4320p", "8K", "UHD 4K", "4k",
               "FHD", "1080p60", "Full HD"]
FRAME_SIZES = ["1920x1080", "1280x720", "3840x2160", "848x480", "1024x576", "720x480",
               "640x360", "1920x800", "1920x1040", "704x396", "1440x1080", "960x720"]
SOURCES = ["BluRay", "WEB-DL", "WEBRip", "HDTV", "BDRip", "WEB", "DVDRip", "BRRip", "HDRip",
           "Blu-ray", "WEBDL", "WEB-Rip", "DVD", "BD", "HDTVRip", "DVD5", "DVD9", "CAM", "HDCAM",
           "TS", "TELESYNC", "TC", "SCREENER", "DVDScr", "R5", "PDTV", "SDTV", "DSR", "VHSRip",
           "UHD BluRay", "BDRemux", "Remux", "BluRay REMUX", "UHD", "BD-Rip", "WEB-DLRip",
           "HD-DVD", "BDMV", "Web-DL", "WebRip", "HDTS", "DCP", "AMZN WEB-DL", "NF WEB-DL",
           "DSNP WEBRip", "HMAX WEB-DL", "ATVP WEB-DL", "iT WEB-DL", "HULU WEBRip",
           "UHD.BluRay", "BluRay Remux", "WEB-DL Remux", "TVRip", "SATRip", "DVB", "LDRip", "SCR",
           "TeleSync", "TeleSynch", "HDTC", "HD-TS", "HDTS", "WEBSCR", "PreDVDRip", "DVDSCR", "BDScr",
           "UltraHD BluRay", "UltraHD", "HDDVD", "HD DVD", "MBluRay", "NF-HD", "NFHD", "UHDBDRip",
           "UHDRemux", "UHD Remux", "HTDV", "HQCAM", "HQ-CAM", "PreDVD", "BDLight", "HD-CAM", "HD-TC",
           "DLMux", "WEB DLMux", "BDMux", "DVDMux", "WEBMux", "BluRay Rip", "WEB-HD", "HD-Rip",
           "Bluray", "BDrip", "DVD-R", "Blu-Ray", "CAMRip", "HD TV", "SD TV", "UHDBD", "BDISO", "MDVDR",
           "DVDR", "NEWCAM", "CAMHD", "TSRip", "HDSCR", "DVD-Screener", "DVDSCREENER", "S-Print",
           "BRRipMux", "BR-Rip", "Raw-HD", "WEBCap", "AmazonHD", "AmazonSD", "NetflixHD", "NetflixUHD",
           "MaxdomeHD", "DisneyHD", "HBOMaxHD", "iTunesHD", "SAT-Rip", "SATRip", "BR-Screener", "PDVDRip",
           "WEB-DLRip", "MicroHD"]
STREAMING = ["AMZN", "NF", "DSNP", "HMAX", "ATVP", "HULU", "PCOK", "PMTP", "iT", "CRAV", "STAN",
             "MAX", "CR", "Crunchyroll", "Baha", "ViuTV", "B-Global", "ABEMA", "Netflix", "HBO",
             "DSCP", "RED", "iP", "ANPL", "SHO"]
CODECS = ["x264", "x265", "H.264", "HEVC", "H264", "H.265", "AVC", "XviD", "H265", "AV1",
          "DivX", "VP9", "MPEG-2", "VC-1", "h264", "x.264", "X264", "X265", "H 264", "XVID",
          "MPEG2", "AVC1", "WMV", "VC1", "h265", "Xvid"]
BIT_DEPTHS = ["10bit", "10-bit", "8bit", "Hi10P", "10Bit", "12bit", "10 bit", "Hi10", "10bits",
              "8-bit", "10BIT"]
HDRS = ["HDR", "HDR10", "DV", "HDR10+", "Dolby Vision", "DoVi", "HLG", "HDR10Plus", "SDR"]
AUDIO_CODECS = ["AAC", "DTS", "AC3", "DD", "DDP", "TrueHD", "DTS-HD MA", "FLAC", "EAC3",
                "DD+", "Opus", "MP3", "DTS-HD", "AC-3", "E-AC-3", "LPCM", "DTS-X", "DTS:X",
                "PCM", "AAC-LC", "HE-AAC", "DTS-ES", "DTS-HD.MA", "DTS-HDMA", "Dolby Digital", "DTS-X MA", "DTS-HR MA",
                "DTS-HRA", "DTS-HR", "DTS-MA",
                "ALAC", "Vorbis", "WMA", "MP2", "APE",
                "Dolby TrueHD", "DTSHD", "Dolby Digital Plus", "OGG"]
AUDIO_FEATURES = ["Atmos", "Dolby Atmos"]
AUDIO_CHANNELS = ["5.1", "2.0", "7.1", "1.0", "6ch", "2ch", "Stereo", "Mono", "8ch", "5.1ch",
                  "2.1", "6.1", "7.1ch", "Dual Mono"]
AUDIO_LANGUAGES = ["ENG", "English", "FRENCH", "MULTi", "German", "GERMAN", "ITA", "Spanish",
                   "RUS", "Russian", "JAP", "Japanese", "KOR", "Korean", "Hindi", "TRUEFRENCH",
                   "VFF", "VFQ", "VF", "VF2", "VOF", "Latino", "Castellano", "ESP", "Ukr", "Eng",
                   "Rus", "Dubbed", "DUBBED", "Dub", "GER", "DL", "Multi", "iTALiAN", "Italian",
                   "Portuguese", "POR", "PT-BR", "Dutch", "NL", "Polish", "PL", "Turkish", "TR",
                   "Chinese", "Mandarin", "Cantonese", "Tamil", "Telugu", "Czech", "CZ",
                   "Swedish", "Danish", "Norwegian", "Finnish", "Hungarian", "Greek", "Arabic",
                   "Thai", "Vietnamese", "Indonesian", "Hebrew", "Persian", "Ukrainian",
                   "Multi-Audio", "MULTI AUDIO", "Multi Audio", "2Audio", "Eng Dub",
                   "English Dub", "JPN", "ENG-JPN", "Ita Eng", "Hin-Eng", "Tam+Tel+Hin", "Fre", "Spa", "Fra",
                   "Deu", "Jpn", "Chi", "Hin", "Tam", "Tel", "Pol", "Dut", "Swe", "Nor", "Dan",
                   "Hun", "Cze", "Tur", "Ara", "Heb", "Kor", "Por", "Spanish Latino", "Hebrew Dubbed",
                   "Dublado", "Ingles", "Inglés", "Español", "Espanol", "Portugues", "Português",
                   "Malayalam", "Kannada", "Bengali", "Marathi", "Punjabi", "Audio Latino",
                   "国语", "粤语", "日语", "国英双语", "国粤双语", "MVO", "DVO", "AVO", "Rus Eng",
                   "Ukr Eng", "Portuguese-BR", "Spanish Latin America", "Español Latino", "Polski",
                   "Slovak", "Romanian", "Bulgarian", "Lithuanian", "Estonian", "Latvian", "Croatian",
                   "Serbian", "Slovenian", "Icelandic", "Deutsch", "Francais", "Italiano", "Nederlands",
                   "Svenska", "Dansk", "Norsk", "Suomi", "Magyar"]
SUBTITLE_LANGUAGES = ["ESub", "ESubs", "Subs", "VOSTFR", "Multi-Subs", "MultiSub", "SUBFRENCH",
                      "NLSubs", "Eng Subs", "English Subs", "Sub ITA", "SubITA", "Multi-Sub",
                      "Subbed", "Eng Sub", "CHS", "CHT", "BIG5", "GB", "简体", "繁體", "繁体",
                      "简繁", "简繁内封", "简繁外挂", "中字", "中文字幕", "简日双语", "繁日双语",
                      "简繁日内封字幕", "中日双语字幕", "简中", "繁中", "sc_tc", "CHS_JP",
                      "Soft Sub", "Softsub", "Sub Ukr", "Sub Eng", "Rus Sub", "Subs Eng",
                      "VOSTA", "VOST", "SRT", "ass", "内封", "外挂", "双语", "Legendado",
                      "Sub Esp", "ENG Sub", "E-Subs", "E-Sub", "Softsubs", "Soft Subs", "Eng-Subs", "MSubs", "HebSub", "Danish Subs",
                      "国英双字", "中英字幕", "中英双字", "SWESUB", "DANSUB", "FINSUB", "NORSUB", "SLOSUBS",
                      "DKSUBS", "Napisy PL", "PL Subs", "Napisy", "VOSE", "Subtitulado", "VietSub", "RoSubs"]
DUAL_AUDIO = ["Dual Audio", "Dual-Audio", "DUAL", "Dual", "DualAudio", "Dual Audio ENG-JPN",
              "Dual.Audio"]
HARDSUB = ["HC", "Hardsub", "HardSub", "Hardsubs", "HC-Sub", "Hard-Sub", "简体内嵌", "繁体内嵌",
           "内嵌", "KORSUB", "KorSub", "Hardcoded", "HC Subs"]
EDITIONS = ["PROPER", "REPACK", "Extended", "EXTENDED", "Director's Cut", "Directors Cut",
            "Unrated", "UNRATED", "Uncut", "Remastered", "REMASTERED", "Theatrical",
            "Theatrical Cut", "IMAX", "Criterion", "Special Edition", "LIMITED", "Limited",
            "iNTERNAL", "INTERNAL", "REAL", "REAL PROPER", "RERIP", "v2", "v3", "Hybrid",
            "3D", "Half-SBS", "HSBS", "Open Matte", "Anniversary Edition",
            "Collector's Edition", "Uncensored", "Final Cut", "Despecialized", "Redux",
            "Ultimate Edition", "Extended Cut", "Extended Edition", "Unrated Extended",
            "DC", "Restored", "4K Remaster", "Remaster", "Colorized", "PROPER REPACK",
            "Alternate Cut", "Fan Edit", "DIRFIX", "NFOFIX", "UNCENSORED", "Retail", "RETAIL",
            "Unabridged", "Abridged", "Deluxe Edition", "Complete Edition", "Festival",
            "Bootleg", "Re-Recorded", "Explicit", "Reissue", "Deluxe", "Full-SBS", "Half-OU",
            "AI Upscale", "Upscaled", "Repack", "Proper", "PROPER v2", "Dubbed Version", "Commentary",
            "Audio Commentary",
            "SideBySide", "Half SideBySide", "halfOU", "HOU", "H-SBS", "Half-SBS 3D", "3D-Video"]
CONTAINERS = ["mkv", "mp4", "avi", "m4v", "ts", "wmv", "mov", "m2ts", "webm", "flv", "mpg",
              "iso", "vob"]
AUDIO_CONTAINERS = ["flac", "mp3", "m4a", "m4b", "ogg", "opus", "wav", "ape", "aac"]
BOOK_CONTAINERS = ["epub", "pdf", "mobi", "azw3", "djvu", "cbr", "cbz", "fb2", "txt"]
SOFTWARE_CONTAINERS = ["exe", "zip", "rar", "7z", "iso", "dmg", "apk", "msi", "pkg", "deb", "tar.gz"]
SUBTITLE_CONTAINERS = ["srt", "ass", "ssa", "sub", "idx", "vtt"]
# Tags that reposters and indexers glue after a scene group's name.
REPOST_TAGS = ["Rakuv", "RakuvUS", "Rakuvfinhel", "WhiteRev", "postbot", "xpost", "Obfuscated", "Scrambled",
               "AsRequested", "AlternativeToRequested", "GEROV", "Z0iDS3N", "Chamele0n", "4Planet", "4P",
               "AlteZachen", "BUYMORE", "RP", "NZBgeek", "1", "Obfuscation", "Pre"]
TRACKERS = ["rartv", "eztv", "ettv", "rarbg", "TGx", "EtHD", "PublicHD", "eztv.re", "YTS.MX",
            "YTS", "1337x", "Tamilblasters", "SHAHID", "ettv.to", "TorrentCounter"]
SITES = ["www.torrenting.com", "www.TamilBlasters.net", "www.1TamilMV.world", "tvu.org.ru",
         "www.HDBTHD.com", "www.Torrent9.ph", "www.Cpasbien.com", "www.ShareReactor.com",
         "www.UIndex.org", "www.torrentfunk.com", "www.SceneTime.com", "www.scenetime.com",
         "www.zoro.to", "Torrent9.ph", "www.Speed.cd", "www.OxTorrent.com", "TamilRockers.ws",
         "mkvCinemas.com", "www.1337x.to", "ETRG", "www.YTS.AG", "www.BTHD.cc", "www.dytt8.net",
         "www.rarbg.to", "www.SkTorrent.eu", "www.newpct1.com", "www.4kmovies.net"]
PLATFORMS = ["Win64", "x64", "x86", "Win32", "Windows", "macOS", "MacOS", "Mac", "Linux",
             "Android", "iOS", "PS4", "PS5", "PS3", "NSW", "Switch", "XBOX", "XBOX360", "XBOXONE",
             "Wii", "WiiU", "PSP", "PSVita", "3DS", "NDS", "PC", "GOG", "Steam", "amd64", "arm64",
             "Win", "WIN64", "X64", "Win 10", "Windows 11", "U2B", "Portable"]
PACK_MARKERS = ["Complete", "COMPLETE", "Complete Series", "Batch", "Complete Collection",
                "Collection", "全集", "Complete Season", "Pack", "Season Pack", "Full Season",
                "Discography", "Anthology", "Box Set", "Boxset", "Trilogy", "Duology",
                "Complete Pack", "Integrale", "INTEGRALE", "Todas las Temporadas", "完结", "合集",
                "Completa", "Completo", "Complète", "Intégrale"]
SPECIALS = ["OVA", "OAD", "ONA", "SP", "Special", "Specials", "特别篇", "SPECIAL", "OVA2",
            "Extra", "Extras", "NCOP", "NCED", "Recap", "Bonus", "Featurette", "Pilot",
            "番外篇", "Movie", "劇場版", "剧场版", "The Movie", "Film"]
SIZE_UNITS = ["GB", "MB", "GiB", "MiB", "Gb", "gb", "mb"]
OTHER_NOISE = ["WS", "NTSC", "PAL", "HQ", "HBR", "60FPS", "60fps", "Rip",
               "Dolby", "LiNE", "READNFO", "Sample", "COMPLETE.BLURAY", "x264-HQ", "AMZN",
               "NF", "DSNP", "HMAX", "CONVERT", "ReEnc", "Encoded", "End", "END",
               "Fin", "FINAL", "Lektor", "TV", "Raws", "Raw", "RAW", "新番", "招募翻译",
               "完", "Web", "BT", "ES", "WS-PDTV", "Obfuscated", "Chaps", "HDR10-Compatible",
               "AUS", "UK", "US", "NORDiC", "ReRip", "DOCU", "DOC", "Documentary",
               "Anime", "Animation", "Cartoon", "Series", "TV Series", "Movie Pack",
               "Remux", "Cover", "Scans", "Lossless", "CUE", "Log", "24-96", "320kbps", "320",
               "V0", "VBR", "CBR", "128kbps", "64kbps", "16-44", "Hi-Res", "Vinyl", "CD", "WEB",
               "CDRip", "Single", "EP", "LP", "Deluxe", "Remastered", "Bonus Tracks",
               "Keygen", "Crack", "Cracked", "Patch", "Pre-Activated", "Activated", "Incl Keygen",
               "Multilingual", "MULTi12", "Update", "Build", "DLC", "Incl DLC", "Portable",
               "x64-x86", "Retail", "ISO", "Setup", "Serial", "Unlocked", "MOD", "Premium",
               "Pro", "Ultimate", "Enterprise"]

# Release groups: scene style, p2p style, fansub style, CJK subtitle groups, game repacks.
GROUPS_SCENE = ["SPARKS", "GECKOS", "DIMENSION", "LOL", "KILLERS", "ASAP", "FLEET", "AVS",
                "SVA", "NTb", "NTG", "FLUX", "CMRG", "EVO", "RARBG", "YIFY", "YTS", "ION10",
                "TEPES", "GGEZ", "GGWP", "MiNX", "SiGMA", "AMIABLE", "ROVERS", "DRONES", "BLOW",
                "FGT", "RTN", "TBS", "CRiMSON", "BATV", "TRUMP", "PSA", "Tigole", "QxR", "UTR",
                "Joy", "SAMPA", "Ganool", "ETRG", "MkvCage", "ShAaNiG", "PAHE", "BTN", "EDITH",
                "KOGi", "GalaxyRG", "GalaxyTV", "TGx", "PHOENiX", "DON", "EbP", "CtrlHD", "DON",
                "HiFi", "W4NK3R", "ZQ", "decibeL", "SbR", "playHD", "HDMaNiAcS", "RightSiZE",
                "NOGRP", "d3g", "HONE", "KiNGS", "PECULATE", "APEX", "SMURF", "SYNCOPY", "Chotab",
                "PiRaTeS", "WiKi", "CHD", "HDChina", "FRDS", "CMCT", "MTeam", "beAst", "OurTV",
                "Dream", "TLA", "0TV", "NoTV", "FQM", "XOR", "2HD", "IMMERSE", "ORENJi",
                "METCON", "WATCHER", "ViSUM", "REWARD", "BRMP", "PSYCHD", "iNK", "KYR", "ALLiANCE",
                "EPSiLON", "VETO", "STRiFE", "GHOULS", "Scene", "NAISU", "NOSiViD", "TVSmash",
                "CAKES", "MeGusta", "SUCCESSORS", "ELiTE", "JFF", "Koten_Gars", "VXT", "RMTeam",
                "SEPTiC", "ESiR", "PUKKA", "Artik", "TOMMY", "DiAMOND", "AMRAP", "BiPOLAR",
                "LiHDL", "MZABI", "QOQ", "HDCLUB", "TayTO", "PTer", "playWEB", "dB", "BHDStudio",
                "Vyndros", "HDH", "MySiLU", "ADE", "MTB", "FraMeSToR", "PmP", "SiC", "KRaLiMaRKo",
                "PSiG", "BYNDR", "HiDt", "CiNEFiLE", "ZmN", "D-Z0N3", "VietHD", "WAF", "Atmos",
                "NAHOM", "POIASD", "Kitsune", "ProLover", "AOC", "TOMMY", "MIXED", "SMAHAWUG"]
GROUPS_FANSUB = ["SubsPlease", "Erai-raws", "HorribleSubs", "Commie", "GJM", "Judas", "ASW",
                 "EMBER", "Anime Time", "DKB", "Golumpa", "Cleo", "Kametsu", "Nep_Blanc",
                 "Underwater", "Chihiro", "Doki", "FFF", "gg", "Coalgirls", "Mazui", "Vivid",
                 "UTW", "Hiryuu", "ANBU", "TaigaSubs", "Exiled-Destiny", "Ohys-Raws",
                 "Leopard-Raws", "NC-Raws", "Lilith-Raws", "Skymoon-Raws", "LoliHouse",
                 "SweetSub", "Seed-Raws", "DameDesuYo", "Kaleido-subs", "Nii-sama", "Reinforce",
                 "Beatrice-Raws", "VCB-Studio", "Moozzi2", "Snow-Raws", "Yameii", "Tsundere-Raws",
                 "Sokudo", "Anime Land", "Bunny-Apocalypse", "SallySubs", "Aergia", "Arid",
                 "Cyan", "Kawaiika-Raws", "neoHEVC", "Breeze", "Kanzaki", "Hatsuyuki", "Mezashite",
                 "Saizen", "Hadena", "Eclipse", "Tenshi", "DmonHiro", "Polished", "Anime-Koi",
                 "WhyNot", "Live-eviL", "Zurako", "ZR", "a-s", "Frostii", "BakedFish", "SFW",
                 "Wasurenai", "Shisukon", "Chyuu", "B-G_A", "ShinBunBu", "Hi10", "Trix",
                 "Anime Chap", "CBM", "Yousei-raws", "Elysium", "Kuroi-raws", "NanDesuKa",
                 "Dual-Audio Team", "SubDESU", "Pizza", "HR", "Ani-Kraze", "KiteSeekers"]
GROUPS_CJK = ["喵萌奶茶屋", "桜都字幕组", "极影字幕社", "千夏字幕组", "动漫国字幕组", "幻樱字幕组",
              "诸神字幕组", "澄空学园", "华盟字幕社", "悠哈璃羽字幕社", "北宇治字幕组", "星空字幕组",
              "风车字幕组", "异域字幕组", "異域字幕組", "天月搬运组", "DHR动研字幕组", "咕咕茶字幕組",
              "LoliHouse", "ANi", "爱恋字幕社", "漫猫字幕组", "白恋字幕组", "豌豆字幕组", "云光字幕组",
              "猎户手抄部", "霜庭云花Sub", "织梦字幕组", "c.c动漫", "银色子弹字幕组", "雪飘工作室",
              "GM-Team", "Skymoon-Raws", "BeanSub", "MingY", "NaN-Raws", "Nekomoe kissaten",
              "SW字幕组", "YYeTs", "人人影视", "FIX字幕侠", "深影字幕组", "追新番字幕组", "蓝色狂想",
              "OPFans枫雪动漫", "HKG字幕组", "DBD制作组", "GMTeam", "ANi"]
GROUPS_RU = ["LostFilm", "NewStudio", "Jaskier", "HDRezka Studio", "NewComers", "AniLibria",
             "Kerob", "Kubik v Kube", "TVShows", "BaibaKo", "Amedia", "Novamedia", "ColdFilm",
             "SDI Media", "Пифагор", "Дубляж", "Кравец", "Гоблин", "Selezen", "селезень",
             "Ash61", "MediaClub", "R.G. Mechanics", "xatab", "Decepticon", "KpoJIuK"]
GROUPS_GAME = ["CODEX", "PLAZA", "SKIDROW", "RELOADED", "CPY", "HOODLUM", "EMPRESS", "FLT",
               "TiNYiSO", "DOGE", "RAZOR1911", "RUNE", "TENOKE", "DARKSiDERS", "SiMPLEX", "GOG",
               "ElAmigos", "FitGirl", "DODI", "KaOs", "xatab", "Chovka", "R.G. Mechanics",
               "Masquerade", "VENOM", "BigBlueBox", "SUXXORS", "iNSOMNi", "DUPLEX", "LiGHTFORCE",
               "Goldberg", "P2P", "Razor", "PROPHET", "ANOMALY", "I_KnoW", "Portable", "TNT"]
GROUPS_SOFTWARE = ["TeamOS", "CRD", "AMPED", "TBE", "BTCR", "XFORCE", "TNT", "R2R", "HCiSO",
                   "MAGNETRiXX", "Team V.R", "KpoJIuK", "m0nkrus", "Portable", "SND", "Lz0",
                   "ENGiNE", "CORE", "F4CG", "DVT", "DI", "BEAN", "DOA", "JGTiSO"]
GROUPS_MUSIC = ["FLAC", "PERFECT", "WEB", "ENRAGED", "DARKAUDIO", "MOD", "YARD", "AMOK",
                "OMA", "BF", "KZT", "DDS", "C4", "TosK", "JLM", "NBFLAC", "dh", "FATHEAD",
                "EOS", "RAGEMP3", "WEB-FLAC", "DeVOiD", "SPANK", "ENTiTLED", "ERP"]
GROUPS_BOOK = ["BitBook", "RETAIL", "EPUB", "Zeus-Empire", "DCP", "Empire", "Son of Ultron",
               "Minutemen", "Glorith-HD", "GreenGiant", "Digital-Empire", "1r0n", "LuCaZ",
               "Oak", "danke-Empire", "nemesis43", "Shadowcat-Empire", "PHDG", "mobi", "Stick",
               "WALLiD", "Smurf", "Pirate-Empire"]
GROUPS_ADULT = ["XXX", "WRB", "KTR", "YAPG", "P2P", "SPLIT SCENES", "iPT", "NBQ", "GUSH",
                "VSEX", "XLeech", "MOFOS", "PRT", "SD", "GAYME", "XvX"]

# Words of realistic CJK noise: release notes and season labels in brackets.
CJK_NOISE = ["新番", "10月新番", "4月新番", "1月新番", "7月新番", "招募翻译", "招募翻译校对", "正式版本",
             "WEB版", "国漫", "修正版", "先行版", "TV版", "BD版", "精校"]

# ISO codes of language words (for the validation files in corpora schema).
LANGUAGE_CODES = {
    "english": "eng", "eng": "eng", "french": "fra", "truefrench": "fra", "vff": "fra",
    "vfq": "fra", "vf": "fra", "vof": "fra", "german": "deu", "ger": "deu", "deutsch": "deu",
    "italian": "ita", "ita": "ita", "spanish": "spa", "esp": "spa", "latino": "spa",
    "castellano": "spa", "russian": "rus", "rus": "rus", "japanese": "jpn", "jap": "jpn",
    "jpn": "jpn", "korean": "kor", "kor": "kor", "hindi": "hin", "ukr": "ukr",
    "ukrainian": "ukr", "chinese": "zho", "mandarin": "zho", "cantonese": "zho",
    "portuguese": "por", "por": "por", "dutch": "nld", "polish": "pol", "turkish": "tur",
    "tamil": "tam", "telugu": "tel", "czech": "ces", "swedish": "swe", "danish": "dan",
    "norwegian": "nor", "finnish": "fin", "hungarian": "hun", "greek": "ell", "arabic": "ara",
    "thai": "tha", "vietnamese": "vie", "indonesian": "ind", "hebrew": "heb", "persian": "fas",
}

# Words the tagger marks as "other" (recognised, mapped to no field).
OTHER_TAGS = ["NTSC", "PAL", "WS", "DOC", "DOCU", "HQ", "LiNE", "READNFO", "60FPS", "Lektor", "XXX",
              "NORDiC", "dxva", "Mbps", "kbps", "END", "Fin", "FINAL", "SUBBED", "DUBBED-HQ", "Sample",
              "Lossless", "CUE", "Vinyl", "Keygen", "Crack", "Multilingual", "Portable",
              "ReEnc", "CONVERT", "TV", "Web版", "完", "新番", "国漫", "招募翻译",
              "招募翻译校对", "正式版本", "修正版", "先行版", "TV版", "BD版", "精校", "Finale",
              "Season Finale", "Series Finale"]

# Language words of many languages, for the hard cases of the generator (only spellings that the
# library's language table reads are kept, see synth.language_words).
AUDIO_LANGUAGE_WORDS = ["Latino", "Lat", "Latin", "Spanish Latin America", "Español", "Espanol",
                        "Castellano", "Portuguese-BR", "PT-BR", "Polski", "Slovak", "SLOVAK",
                        "Romanian", "Rom", "Bulgarian", "Lithuanian", "LT", "Estonian", "Latvian",
                        "Croatian", "Serbian", "Slovenian", "Icelandic", "Malay", "Tagalog", "Georgian",
                        "Ukrainian", "Kazakh", "Deutsch", "Francais", "Italiano", "Nederlands", "Svenska",
                        "Dansk", "Norsk", "Suomi", "Magyar", "Cesky", "Russian", "Hindi", "Tamil",
                        "Telugu", "Bengali", "Arabic", "Hebrew", "Persian", "Farsi", "Thai", "Vietnamese",
                        "Indonesian", "Korean", "Japanese", "Mandarin", "Cantonese", "Greek", "Turkish",
                        "English", "French", "German", "Italian", "Spanish", "Dutch", "Polish", "Czech",
                        "ENG", "ITA", "GER", "FRE", "SPA", "RUS", "UKR", "POL", "HUN", "ROM", "POR", "SWE",
                        "DAN", "NOR", "FIN", "CZE", "SLO", "HRV", "BUL", "ELL", "TUR", "HEB", "ARA",
                        "Eng", "Ita", "Fra", "Deu", "Spa", "Jpn", "Kor", "Chi", "Hin", "Tam", "Tel",
                        "PL", "NL", "DE", "FR", "ES", "IT", "PT", "RU", "CZ", "HU",
                        # written as words or tags in real names of the last years
                        "Svensk", "Türkçe", "Ελληνικά", "Ingles", "Inglés", "Português", "DubbingPL",
                        "Lektor PL", "LekPL", "LektorPL", "Port.BR", "Port BR", "2xUkr", "Ukr/Eng"]
SUBTITLE_LANGUAGE_WORDS = ["SWESUB", "DANSUB", "FINSUB", "NORSUB", "SLOSUBS", "DKSUBS", "NLSubs",
                           "Napisy PL", "Napisy", "PL Subs", "Sub ITA", "Sub FR", "Subs ENG", "Eng Subs",
                           "Legendado", "VOSE", "Subtitulado", "RoSubs", "GreekSubs", "CroSubs",
                           "SrbSubs", "VietSub", "IndoSub", "VOSTFR", "SUBFRENCH", "HebSub", "Sub Esp",
                           "English Subs", "Danish Subs", "Rus Sub", "EngSub", "ENG-SUB", "Sub Ita", "Sub.Eng",
                           "NapisyPL", "SUBITA"]
# Language suffixes of subtitle files: Show.S01E01.es.ass, Movie_dan.srt, Subs/6_Greek.srt
SUBTITLE_FILE_LANGUAGES = ["en", "eng", "es", "spa", "fr", "fre", "de", "ger", "it", "ita", "pt", "pt-BR",
                           "por", "ru", "rus", "pl", "pol", "nl", "dut", "sv", "swe", "da", "dan", "no",
                           "nob", "nor", "fi", "fin", "el", "ell", "gre", "tr", "tur", "he", "heb", "ar",
                           "ara", "hu", "hun", "cs", "cze", "ro", "rum", "bg", "bul", "hr", "hrv", "sr",
                           "srp", "sk", "slo", "sl", "slv", "lt", "lit", "lv", "lav", "et", "est", "vie",
                           "tha", "ind", "may", "msa", "chi", "zho", "jpn", "kor", "hin", "English",
                           "Spanish", "French", "German", "Greek", "Bulgarian", "Lithuanian", "Estonian",
                           "Indonesian", "Vietnamese", "Norwegian", "Danish", "Swedish", "Finnish",
                           "Portuguese", "Brazilian", "Romanian", "Croatian", "Serbian", "Hebrew", "Arabic",
                           "Turkish", "Polish", "Czech", "Hungarian", "Dutch", "Italian", "Russian",
                           "Ukrainian", "Thai", "Malay", "Chinese", "Japanese", "Korean"]
