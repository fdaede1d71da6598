#!/usr/bin/python3
"""Tests of the curated kana romanisation (run: /usr/bin/python3 -m unittest test_kana)."""

import unicodedata
import unittest

import kana


class KanaTableTest(unittest.TestCase):
    def test_every_kana_letter_has_a_reading(self):
        for cp in list(range(0x3041, 0x3100)) + list(range(0xFF66, 0xFF9E)) + list(range(0x31F0, 0x3200)):
            ch = chr(cp)
            if unicodedata.category(ch).startswith("L"):
                reading = kana.base_reading(ch)
                self.assertRegex(reading or "", r"^[a-z]{1,12}$", f"U+{cp:04X} {ch}")

    def test_marks_and_punctuation_have_none(self):
        for ch in "゛゜゠・\u3099\u309a":
            self.assertIsNone(kana.base_reading(ch), ch)

    def test_single_readings(self):
        cases = {"し": "shi", "ち": "chi", "つ": "tsu", "ふ": "fu", "じ": "ji", "ぢ": "ji", "づ": "zu",
                 "を": "wo", "ん": "n", "ゔ": "vu", "ヴ": "vu", "ヷ": "va", "ヺ": "vo", "ゃ": "ya", "ァ": "a",
                 "ヵ": "ka", "ゟ": "yori", "ヿ": "koto", "ｱ": "a", "ｦ": "wo", "ﾝ": "n", "ㇰ": "ku"}
        for ch, want in cases.items():
            self.assertEqual(kana.base_reading(ch), want, ch)

    def test_katakana_reads_as_hiragana(self):
        for cp in range(0x3041, 0x3097):
            h = chr(cp)
            self.assertEqual(kana.base_reading(chr(cp + 0x60)), kana.base_reading(h), h)


class KanaSequenceTest(unittest.TestCase):
    def test_letters_per_kana_in_context(self):
        cases = [
            ("きょうと", ["k", "yo", "u", "to"]),
            ("しゃしん", ["sh", "a", "shi", "n"]),
            ("ちょっと", ["ch", "o", "t", "to"]),
            ("がっこう", ["ga", "k", "ko", "u"]),
            ("まっちゃ", ["ma", "t", "ch", "a"]),
            ("ヒーロー", ["hi", "i", "ro", "o"]),
            ("ファイナル", ["f", "a", "i", "na", "ru"]),
            ("ティー", ["t", "i", "i"]),
            ("ウィンドウ", ["w", "i", "n", "do", "u"]),
            ("ヴァイオリン", ["v", "a", "i", "o", "ri", "n"]),
            ("ジェット", ["j", "e", "t", "to"]),
            ("さゝき", ["sa", "sa", "ki"]),
            ("いすゞ", ["i", "su", "zu"]),
            ("ｶﾀｶﾅ", ["ka", "ta", "ka", "na"]),
            ("あっ", ["a", ""]),
            ("ー", [""]),
        ]
        for text, want in cases:
            self.assertEqual(kana.romanise_sequence(list(text)), want, text)

    def test_non_kana_gives_none(self):
        self.assertEqual(kana.romanise_sequence(["か", "漢", "a"]), ["ka", None, None])


if __name__ == "__main__":
    unittest.main()
