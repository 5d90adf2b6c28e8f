v = DirectShowSource("café.avi")
return Letterbox(v, 10, 10, x2=4, color=255)
