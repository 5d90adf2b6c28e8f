DirectShowSource("a.avi")
last = "a.avi"
