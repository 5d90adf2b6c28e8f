v = DirectShowSource("a.avi")
v = Crop(v,
 1, 2, 3, 4
w = (v
return Subtitle(v, """open "quote"")
