v = DirectShowSource("a.avi")
return Subtitle(v, "unterminated)
